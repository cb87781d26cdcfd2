// The screen's glass (its scan lines and its vignette), drawn by the shell
// over the web view instead of by the page: it never changes, so it is
// rendered once into a surface, and GTK lays only the damaged part of it
// over each rectangle that WebKit painted again. The program ships with the
// page's own glass: a layer over the whole view also lies over what the
// theme draws above the glass (the header, the tabs, the cat, the labels),
// so only test builds draw it, when asked, for measurements and comparisons.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/base/glib_ptr.h"
#include "shell/page/page_link.h"

namespace quillby {

// The page's screen box, in the view's logical pixels.
using ScreenBox = page_messages::screen_box::Box;

// Writes the glass of a screen `width` × `height` device pixels large, at
// `scale` device pixels to a logical one, as premultiplied ARGB (cairo's
// ARGB32): the scan lines under the vignette, inside the screen's round
// corners.
void paintScreenGlass(std::uint32_t* pixels, int stride, int width, int height, double scale);

// Who draws the glass. `nobody` leaves it out altogether, which only a
// measurement asks for: it shows what the glass costs at all.
enum class GlassDrawing { byPage, byShell, nobody };

class ScreenGlass {
 public:
  // Lays the glass over `view` inside `overlay`; the page learns through
  // a script of the shell that it need not draw its own, and tells where its
  // screen is over `link`.
  ScreenGlass(GtkOverlay* overlay, WebKitWebView* view, PageLink& link, GlassDrawing drawing);
  ScreenGlass(const ScreenGlass&) = delete;
  ScreenGlass& operator=(const ScreenGlass&) = delete;
  ~ScreenGlass();

  // The page draws the glass, unless a test build is told otherwise.
  static GlassDrawing chosen(bool automation);

 private:
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };

  void place(std::optional<ScreenBox> box);
  void render();
  static gboolean onDraw(GtkWidget* area, cairo_t* cr, gpointer self);
  static void onScaleChanged(GtkWidget* area, GParamSpec* property, gpointer self);
  static void onViewMapped(GtkWidget* view, gpointer self);

  GlassDrawing m_drawing;
  GObjectPtr<GtkWidget> m_area;
  std::optional<ScreenBox> m_box;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> m_surface;
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  int m_surfaceScale = 0;
  SignalConnection m_draw;
  SignalConnection m_scale;
  SignalConnection m_viewMapped;
  PageLink::Subscription m_screenBox;
};

}  // namespace quillby
