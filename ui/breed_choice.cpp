#include "ui/breed_choice.h"

#include "core/records.h"
#include "sprites/breeds.h"

namespace quillby::ui {

namespace {

// Any text reads as some breed, so a breed this program does not know is
// what a damaged entry looks like.
bool knownBreedText(std::string_view text) { return findBreed(text).id == text; }

}  // namespace

BreedChoice::BreedChoice(KeyValueStore& store) : m_entry(store, kBreedKey, &knownBreedText) {
  m_id = m_entry.read().value_or(std::string(kDefaultBreedId));
  write();
}

void BreedChoice::write() {
  // A refused write is ignored: the choice holds in memory, and a stored
  // breed that could not be read is kept for a start that can read it.
  (void)m_entry.write(m_id);
}

void BreedChoice::changed() {
  if (m_onChange) m_onChange();
}

void BreedChoice::openPicker() {
  m_pickerOpen = true;
  changed();
}

void BreedChoice::closePicker() {
  m_pickerOpen = false;
  changed();
}

void BreedChoice::choose(std::string_view id) {
  closePicker();
  if (id == m_id) return;
  m_id = std::string(id);
  m_entry.takeOverUnread();
  write();
}

void BreedChoice::startAfresh() {
  m_entry.takeOver();
  write();
  changed();
}

void BreedChoice::replaceStored(std::string_view text) {
  m_id = text.empty() ? std::string(kDefaultBreedId) : std::string(text);
  m_entry.takeOver();
  changed();
}

}  // namespace quillby::ui
