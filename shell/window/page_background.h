// The colour the window and its view show before the page paints: the
// page's own, so that the start shows no light frame before the dark page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillby {

// The page's root colour where its screen begins, as ui/style.css paints
// the document's background behind the device frame.
inline constexpr const char* kPageBackground = "#14101c";

// Gives the window and the view that colour behind everything they draw.
void paintPageBackground(GtkWindow* window, WebKitWebView* view);

}  // namespace quillby
