// The window's opening size on the screen it opens on: the size it asks for,
// or less where the monitor's work area is smaller, never below its minimum.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "shell/context/application_context.h"

namespace quillby {

// What a window manager adds around the inside of a window: the title bar
// and the borders. Its real size is known only once the window is on screen,
// so a generous title bar is kept free; a screen that size too small gets a
// window slightly shorter than it could be, never one that runs off it.
inline constexpr Size kFrameAllowance{.width = 16, .height = 48};

// The inside size to open at, in logical pixels, for a work area of
// `workArea` (none where it is unknown), with `frame` kept free around it.
Size fittedInnerSize(Size wanted, Size minimum, std::optional<Size> workArea, Size frame = kFrameAllowance);

// The work area of the monitor a new centred window opens on: the one under
// the pointer, as GTK centres it, else the primary one. None without a
// display.
std::optional<Size> openingWorkArea(GdkDisplay* display);

}  // namespace quillby
