// The window's and the view's own background.
#include "shell/window/page_background.h"

#include <string>

#include "shell/base/glib_ptr.h"

namespace quillby {

void paintPageBackground(GtkWindow* window, WebKitWebView* view) {
  GdkRGBA colour{};
  if (!gdk_rgba_parse(&colour, kPageBackground)) return;
  // The view paints this until the page has painted; without it, WebKit
  // paints white.
  webkit_web_view_set_background_color(view, &colour);
  // The window shows its theme's background (light grey in most themes)
  // until the view is first drawn.
  auto css = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
  const std::string rule = std::string("window { background-color: ") + kPageBackground + "; }";
  if (gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
}

}  // namespace quillby
