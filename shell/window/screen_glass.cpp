// The screen's glass, drawn by the shell over the web view.
#include "shell/window/screen_glass.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"

namespace quillby {

namespace {

constexpr const char* kGlassVariable = "QUILLBY_SCREEN_GLASS";

// The theme's numbers, as the stylesheet gives them in CSS pixels.
constexpr double kCornerRadius = 14;
constexpr double kScanLineAlpha = 0x2e / 255.0;
constexpr double kScanLinePeriod = 3;
constexpr double kVignetteAlpha = 0xa6 / 255.0;
constexpr double kVignetteSpread = 18;
// A CSS blur radius is twice the Gaussian's standard deviation.
constexpr double kVignetteSigma = 60 / 2.0;
constexpr int kCornerSamples = 8;

// The page leaves its own glass out while the shell draws it, and says where
// its screen is whenever that may have moved; under a dialog the screen is
// inert, and the page draws the glass itself under the dialog's backdrop.
// The message's names come from its definition, as `names`.
constexpr const char* kPageScript = R"js(
((names) => {
  const root = document.documentElement;
  root.classList.add('shell-glass');
  const style = document.createElement('style');
  style.textContent = '.shell-glass .crt-screen:not([inert]) > .scanlines,' +
    '.shell-glass .crt-screen:not([inert]) > .vignette { display: none; }';
  root.appendChild(style);
  let last = '';
  let observed = null;
  const resize = new ResizeObserver(() => report());
  const report = () => {
    const screen = document.querySelector('.crt-screen');
    if (screen !== observed) {
      if (observed) resize.unobserve(observed);
      if (screen) resize.observe(screen);
      observed = screen;
    }
    let body = { [names.shown]: false };
    if (screen && root.classList.contains('shell-glass') && !screen.hasAttribute('inert')) {
      const r = screen.getBoundingClientRect();
      body = {
        [names.shown]: true, [names.x]: r.left, [names.y]: r.top, [names.width]: r.width, [names.height]: r.height,
      };
    }
    const text = JSON.stringify(body);
    if (text === last) return;
    last = text;
    webkit.messageHandlers[names.handler].postMessage({ type: names.type, body });
  };
  new MutationObserver(report).observe(root, {
    subtree: true, childList: true, attributes: true, attributeFilter: ['inert'],
  });
  new MutationObserver(report).observe(root, { attributes: true, attributeFilter: ['class'] });
  addEventListener('resize', report);
  addEventListener('scroll', report, { passive: true });
  report();
})
)js";

// Turns the script's function expression into a call by appending the names as a JSON object in
// parentheses. JSON text is valid as a JavaScript argument, and stringify does the quoting.
std::string pageScript() {
  namespace box = page_messages::screen_box;
  json::Value names = json::Value::object();
  const std::pair<const char*, const char*> named[] = {{"handler", kPageLinkHandler}, {"type", box::kName},
                                                       {"shown", box::kShown},        {"x", box::kX},
                                                       {"y", box::kY},                {"width", box::kWidth},
                                                       {"height", box::kHeight}};
  for (const auto& [key, value] : named) names.set(key, json::Value::string(value));
  return std::string(kPageScript) + "(" + json::stringify(names) + ");\n";
}

// Each period of three CSS pixels has one at full strength, one fading out linearly and one clear.
// At v = 4.5 the phase is 1.5, which gives half of kScanLineAlpha, about 0.09.
double scanLineAlpha(double v) {
  const double phase = std::fmod(v, kScanLinePeriod);
  if (phase <= 1) return kScanLineAlpha;
  if (phase < 2) return kScanLineAlpha * (2 - phase);
  return 0;
}

// How much of a Gaussian-blurred span [from, to] reaches `at`.
double blurredSpan(double at, double from, double to) {
  // The error function wants distances in units of sigma times the square root of two. For a span
  // much longer than sigma the result is near 1 in its middle, 0.5 at either end and near 0 far
  // outside.
  const double k = 1 / (kVignetteSigma * std::sqrt(2.0));
  return 0.5 * (std::erf((at - from) * k) - std::erf((at - to) * k));
}

// The share of a device pixel inside the round corners of a box
// `width` × `height` CSS pixels large.
double cornerCoverage(double left, double top, double size, double width, double height) {
  const double r = kCornerRadius;
  // Only pixels that touch one of the four corner squares are sampled; the early return spares the
  // 64 samples for the rest.
  const bool nearCorner = (left < r || left + size > width - r) && (top < r || top + size > height - r);
  if (!nearCorner) return 1;
  int inside = 0;
  for (int sy = 0; sy < kCornerSamples; ++sy) {
    for (int sx = 0; sx < kCornerSamples; ++sx) {
      const double u = left + (sx + 0.5) * size / kCornerSamples;
      const double v = top + (sy + 0.5) * size / kCornerSamples;
      // Clamping gives the nearest point of the box inset by the radius, which in a corner square
      // is the centre of the arc. A sample between the corners clamps to itself along that axis
      // and so counts as inside. At scale 1 the outermost pixel lies more than 18 from its centre
      // (14, 14), so its coverage is 0.
      const double cx = std::clamp(u, r, width - r);
      const double cy = std::clamp(v, r, height - r);
      if ((u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r) ++inside;
    }
  }
  return static_cast<double>(inside) / (kCornerSamples * kCornerSamples);
}

}  // namespace

// Works in CSS pixels, taken at the centre of each device pixel, so the pattern keeps its logical
// size at any scale.
void paintScreenGlass(std::uint32_t* pixels, int stride, int width, int height, double scale) {
  const double cssWidth = width / scale;
  const double cssHeight = height / scale;
  const double pixel = 1 / scale;
  for (int j = 0; j < height; ++j) {
    // The stride is in bytes and may exceed the width of a row, so rows are stepped through a byte
    // pointer.
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(pixels) + j * stride);
    const double v = (j + 0.5) / scale;
    const double scan = scanLineAlpha(v);
    // The blur of a rectangle is the product of two one-dimensional blurs, so the vertical factor
    // is worked out once a row. The lit area starts kVignetteSpread inside the screen; on the top
    // edge of a tall screen, 18 is 0.6 sigma outside it, which leaves litY at about 0.27.
    const double litY = blurredSpan(v, kVignetteSpread, cssHeight - kVignetteSpread);
    for (int i = 0; i < width; ++i) {
      const double u = (i + 0.5) / scale;
      const double vignette = kVignetteAlpha * (1 - litY * blurredSpan(u, kVignetteSpread, cssWidth - kVignetteSpread));
      // The scan lines and the vignette are each cut by the round corners,
      // then the vignette lies over the scan lines.
      const double cover = cornerCoverage(i * pixel, j * pixel, pixel, cssWidth, cssHeight);
      // Two layers of the same black combine as a + b - ab. With full scan line and vignette
      // strength, 0.180 and 0.651 give 0.714, stored as alpha 182.
      const double a = cover * (scan + vignette - scan * vignette);
      const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
      // Premultiplied black has zero in its colour channels whatever its alpha, so the alpha byte
      // is the whole pixel.
      row[i] = alpha << 24;
    }
  }
}

// The variable is read only under automation; an unset or unknown value leaves the glass to the
// page.
GlassDrawing ScreenGlass::chosen(bool automation) {
  const char* choice = automation ? g_getenv(kGlassVariable) : nullptr;
  if (choice && std::string_view(choice) == "shell") return GlassDrawing::byShell;
  if (choice && std::string_view(choice) == "none") return GlassDrawing::nobody;
  return GlassDrawing::byPage;
}

ScreenGlass::ScreenGlass(GtkOverlay* overlay, WebKitWebView* view, PageLink& link, GlassDrawing drawing)
    : m_drawing(drawing), m_area(GObjectPtr<GtkWidget>::retain(gtk_drawing_area_new())) {
  GtkWidget* area = m_area.get();
  gtk_widget_set_halign(area, GTK_ALIGN_FILL);
  gtk_widget_set_valign(area, GTK_ALIGN_FILL);
  gtk_widget_set_can_focus(area, FALSE);
  // Keeps a gtk_widget_show_all on a parent from showing the area before the page has said where
  // its screen is; place() shows it.
  gtk_widget_set_no_show_all(area, TRUE);
  gtk_overlay_add_overlay(overlay, area);
  // Lets pointer events through to the web view, which the area covers entirely.
  gtk_overlay_set_overlay_pass_through(overlay, area, TRUE);
  m_draw = SignalConnection(area, "draw", G_CALLBACK(&ScreenGlass::onDraw), this);
  m_scale = SignalConnection(area, "notify::scale-factor", G_CALLBACK(&ScreenGlass::onScaleChanged), this);
  m_viewMapped = SignalConnection(view, "map", G_CALLBACK(&ScreenGlass::onViewMapped), this);

  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  WebKitUserScript* script = webkit_user_script_new(pageScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  // The manager runs the script in every document the view loads. It goes in for `nobody` as well,
  // since the script is what hides the page's own glass.
  webkit_user_content_manager_add_script(manager, script);
  // The manager holds its own reference, so the one from the constructor is given up here.
  webkit_user_script_unref(script);

  m_screenBox = link.on(page_messages::screen_box::kMessage, [this](const page_messages::screen_box::Body& body) {
    place(body.box);
  });
}

// The overlay holds a reference to the area too, so the widgets may outlive this object; no
// handler may be left with a pointer to it.
ScreenGlass::~ScreenGlass() {
  m_viewMapped.disconnect();
  m_scale.disconnect();
  m_draw.disconnect();
}

void ScreenGlass::place(std::optional<ScreenBox> box) {
  m_box = box;
  GtkWidget* area = m_area.get();
  if (!box || m_drawing == GlassDrawing::nobody) {
    gtk_widget_hide(area);
    return;
  }
  // Rendered before the area is shown, so that its first draw finds a surface.
  render();
  gtk_widget_show(area);
  // A box that only moved keeps its surface and leaves the area's size alone, so nothing else
  // would ask for a redraw.
  gtk_widget_queue_draw(area);
}

void ScreenGlass::render() {
  if (!m_box) return;
  const int scale = gtk_widget_get_scale_factor(m_area.get());
  // WebKit snaps the screen's box to whole device pixels.
  const int left = static_cast<int>(std::lround(m_box->x * scale));
  const int top = static_cast<int>(std::lround(m_box->y * scale));
  // Both edges are rounded and then subtracted, rather than the width rounded by itself. With x =
  // 10.3 and width = 100.4 at scale 1, the edges are 10 and 111 and the width 101, where rounding
  // the width would give 100.
  const int width = static_cast<int>(std::lround((m_box->x + m_box->width) * scale)) - left;
  const int height = static_cast<int>(std::lround((m_box->y + m_box->height) * scale)) - top;
  if (width <= 0 || height <= 0) return;
  // The glass depends on size and scale alone, so a move reuses the surface.
  if (m_surface && width == m_surfaceWidth && height == m_surfaceHeight && scale == m_surfaceScale) return;
  m_surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards,
  // or it may draw from stale contents.
  cairo_surface_flush(m_surface.get());
  paintScreenGlass(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface.get())),
                   cairo_image_surface_get_stride(m_surface.get()), width, height, scale);
  cairo_surface_mark_dirty(m_surface.get());
  // Lets onDraw work in logical pixels: at scale 2, a surface 800 pixels wide covers 400 units.
  cairo_surface_set_device_scale(m_surface.get(), scale, scale);
  m_surfaceWidth = width;
  m_surfaceHeight = height;
  m_surfaceScale = scale;
}

gboolean ScreenGlass::onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<ScreenGlass*>(data);
  if (!self->m_box || !self->m_surface) return FALSE;
  // A double, so that the divisions below keep their fraction: x = 10.3 at scale 2 snaps to 21
  // device pixels, which is 10.5. The surface's own scale is used, so its position and its pixels
  // agree.
  const double scale = self->m_surfaceScale;
  cairo_set_source_surface(cr, self->m_surface.get(), std::lround(self->m_box->x * scale) / scale,
                           std::lround(self->m_box->y * scale) / scale);
  cairo_paint(cr);
  // FALSE lets the drawing go on to other handlers.
  return FALSE;
}

void ScreenGlass::onViewMapped(GtkWidget*, gpointer data) {
  // The view has a window of its own, and a window shown again goes on top
  // of its siblings: the view is hidden while the window is covered.
  GtkWidget* area = static_cast<ScreenGlass*>(data)->m_area.get();
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(area));
  // Raising affects only siblings, so each ancestor window is raised in turn, up to but not
  // including the toplevel, whose place among other windows stays as it is.
  for (GdkWindow* window = gtk_widget_get_window(area); window && window != top; window = gdk_window_get_parent(window)) {
    gdk_window_raise(window);
  }
}

// The same logical box now covers a different number of device pixels, so render() makes a new
// surface without waiting for the page.
void ScreenGlass::onScaleChanged(GtkWidget*, GParamSpec*, gpointer data) {
  auto* self = static_cast<ScreenGlass*>(data);
  self->render();
  gtk_widget_queue_draw(self->m_area.get());
}

}  // namespace quillby
