// The cat the user chose, stored under "quillby-breed" as its bare id (not
// as JSON), and the picker in which the user changes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/stored_record.h"
#include "sprites/breeds.h"
#include "host/key_value_store.h"

namespace quillby::ui {

// The breed's entry: the id as it is, the default where there is none. Any
// text reads as some breed, so a breed this program does not know is what a
// damaged entry looks like.
struct BreedFormat {
  using Value = std::string;
  static constexpr std::string_view kKey = kBreedKey;
  static bool shape(std::string_view text);
  Value none() const { return std::string(kDefaultBreedId); }
  Value read(std::string_view text) const { return std::string(text); }
  std::string write(const Value& id) const { return id; }
};

class BreedChoice {
 public:
  // Reads the stored breed and writes it back at once, the default filled
  // in; a stored breed that could not be read is left as it is.
  explicit BreedChoice(KeyValueStore& store);

  const std::string& id() const { return m_record.value(); }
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
  const PersistentEntry& entry() const { return m_record; }
  // The user's word on a breed that could not be read: the one shown is
  // stored in its place.
  void startAfresh();

  // Called after every change of the breed or of the picker.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void changed();

  StoredRecord<BreedFormat> m_record;
  bool m_pickerOpen = false;
  std::function<void()> m_onChange;
};

}  // namespace quillby::ui
