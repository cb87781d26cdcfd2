// The HISTORY tab's records row: EXPORT and IMPORT, what an import would
// change with its REPLACE and CANCEL, and the line that says why a file was
// refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// One line of the import preview: a figure now and in the file.
struct PreviewRow {
  std::string label;
  std::string now;
  std::string file;
  bool changes = false;

  friend bool operator==(const PreviewRow&, const PreviewRow&) = default;
};

// Every figure that REPLACE changes, in the order the preview shows them.
std::vector<PreviewRow> previewRows(const RecordsSummary& now, const RecordsSummary& file);

Element recordsPanel(RecordsPanelProps props);

}  // namespace quillby::ui
