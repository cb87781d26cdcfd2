// The line that says why the cat's days were not judged at this start,
// where the clock disagrees with the records.
#pragma once

#include <optional>

#include "core/care.h"
#include "ui/element.h"

namespace quillby::ui {

std::optional<Element> clockNote(const CareModel& care);

}  // namespace quillby::ui
