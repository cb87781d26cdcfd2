// The HISTORY tab's records row: EXPORT and IMPORT, what an import would
// change with its REPLACE and CANCEL, and the line that says why a file was
// refused.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/records.h"
#include "ui/element.h"

namespace quillby::ui {

// IMPORT's title while it is disabled.
inline constexpr const char* kImportWaitsTitle = "Import waits until the timer is reset: no records are replaced "
                                                 "while a focus or a break is under way";

struct RecordsPanelProps {
  bool importAllowed = true;
  // Set while an import waits for REPLACE or CANCEL.
  std::optional<RecordsSummary> current;
  std::optional<RecordsSummary> incoming;
  std::string line;
  std::function<void()> onExport;
  std::function<void()> onImport;
  std::function<void()> onReplace;
  std::function<void()> onCancel;
};

Element recordsPanel(RecordsPanelProps props);

}  // namespace quillby::ui
