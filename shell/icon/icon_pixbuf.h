// The application icon as a GdkPixbuf at any size: drawn at the nearest
// whole multiple of its grid at or above the size, and smoothed down to it.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>

#include "shell/base/glib_ptr.h"

namespace quillby {

// The sizes the window offers its desktop, smallest first. A 256-pixel icon
// is more than one request to the X server can carry, and GDK drops it from
// the window's icon property; desktops take that size from the hicolor theme,
// where the package installs every size up to 256.
inline constexpr std::array<int, 5> kWindowIconSizes = {16, 32, 48, 64, 128};

// Null for a size below 1.
GObjectPtr<GdkPixbuf> catIconPixbuf(int size);

}  // namespace quillby
