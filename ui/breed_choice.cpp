#include "ui/breed_choice.h"

#include "sprites/breeds.h"

namespace quillby::ui {

bool BreedFormat::shape(std::string_view text) { return findBreed(text).id == text; }

BreedChoice::BreedChoice(KeyValueStore& store) : m_record(store) {
  // A refused write is ignored: the choice holds in memory, and a stored
  // breed that could not be read is kept for a start that can read it.
  (void)m_record.write();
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
  if (id == this->id()) return;
  (void)m_record.choose(std::string(id));
}

void BreedChoice::startAfresh() {
  (void)m_record.startAfresh(Afresh::asShown);
  changed();
}

void BreedChoice::replaceStored(std::string_view text) {
  m_record.replace(text);
  changed();
}

}  // namespace quillby::ui
