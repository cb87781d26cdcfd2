// The CRT the screen sits in, all of it drawn by the stylesheet: the glass
// over the screen (shades, scanlines, vignette), the bezel around it with
// its shade and light, and the header row across its top.
#pragma once

#include <functional>
#include <vector>

#include "ui/element.h"

namespace quillby::ui {

// The screen, its glass in place, for the views to follow.
Element crtScreen();
// The title, the gear and the sound switch.
Element headerRow(Element gear, bool muted, std::function<void()> onToggleMute);
// The bezel around `screen`, with the dialogs over it, lowest first.
Element crtBezel(Element screen, std::vector<Element> dialogs);

}  // namespace quillby::ui
