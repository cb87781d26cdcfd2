// The cat the user chose, stored under "quillby-breed" as its bare id (not
// as JSON), and the picker in which the user changes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/persistent_entry.h"
#include "host/key_value_store.h"

namespace quillby::ui {

class BreedChoice {
 public:
  // Reads the stored breed and writes it back at once, the default filled
  // in; a stored breed that could not be read is left as it is.
  explicit BreedChoice(KeyValueStore& store);

  const std::string& id() const { return m_id; }
  bool pickerOpen() const { return m_pickerOpen; }

  void openPicker();
  void closePicker();
  // The picker's choice: a new breed is kept and stored; the same one only
  // closes the picker.
  void choose(std::string_view id);
  // Takes over a newly stored entry, as a start would read it, without
  // writing it again.
  void replaceStored(std::string_view text);

  // The stored entry, for what could not be read of it.
  const PersistentEntry& entry() const { return m_entry; }
  // The user's word on a breed that could not be read: the one shown is
  // stored in its place.
  void startAfresh();

  // Called after every change of the breed or of the picker.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void write();
  void changed();

  PersistentEntry m_entry;
  std::string m_id;
  bool m_pickerOpen = false;
  std::function<void()> m_onChange;
};

}  // namespace quillby::ui
