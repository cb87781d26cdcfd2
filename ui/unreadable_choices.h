// The user's word on the stored records that could not be read: each waits,
// its notice on screen, until it is restored from the backup offered or
// started afresh once its text is kept; the line below says what became of
// the latest choice.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/shell_link.h"
#include "ui/change_callback.h"
#include "ui/element.h"
#include "ui/record_owners.h"
#include "ui/unreadable_records.h"

namespace quillby::ui {

class UnreadableChoices {
 public:
  UnreadableChoices(RecordOwners& records, ShellLink& shell);

  // Looks through the owners' entries for texts that could not be read.
  void noteEntries();
  // A choice of the user's own for a record that could not be read (a cat,
  // a setting) starts it afresh once its text is kept; until then the
  // choice holds in memory only.
  void settleByChoice(std::string_view key);
  // Every record was replaced, the unreadable ones with the rest.
  void settleAll();

  // The notices, and the line on the latest choice, in screen order.
  std::vector<Element> views();
  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void restore(const std::string& key);
  void startAfresh(const std::string& key);

  RecordOwners& m_records;
  UnreadableRecords m_waiting;
  std::string m_line;
  Subscription m_kept;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
