/*
 * Builds the fixed markup around the views as plain element trees, holding no state of its own.
 * The finished parts are taken by value and moved into place, and the purely decorative layers are
 * hidden from assistive technology.
 */
#include "ui/crt_frame.h"

namespace quillby::ui {

namespace {

// A frame of four edges, each styled on its own.
Element edges(const char* cls, const char* prefix) {
  // With the prefix "shade" the four children get the classes shade-top, shade-bottom, shade-left
  // and shade-right.
  const std::string p(prefix);
  return Element("div")
      .cls(cls)
      .attr("aria-hidden", "true")
      .child(Element("div").cls(p + "-top"))
      .child(Element("div").cls(p + "-bottom"))
      .child(Element("div").cls(p + "-left"))
      .child(Element("div").cls(p + "-right"));
}

}  // namespace

Element crtScreen() {
  return Element("div")
      .cls("crt-screen")
      .child(edges("screen-shade", "shade"))
      .child(Element("div").cls("scanlines").attr("aria-hidden", "true"))
      .child(edges("vignette", "vignette"));
}

// The button's text tells the present state, not what a click does. An empty onToggleMute leaves
// the button without a listener.
Element headerRow(Element gear, bool muted, std::function<void()> onToggleMute) {
  return Element("header")
      .cls("header-row")
      .child(Element("h1").cls("title").text("QUILLBY"))
      .child(std::move(gear))
      .child(Element("button")
                 .cls("mute-btn")
                 .attr("aria-label", "toggle sound")
                 .text(muted ? "\u266a off" : "\u266a on")
                 .onClick(std::move(onToggleMute)));
}

Element crtBezel(Element screen, std::vector<Element> dialogs) {
  Element bezel =
      Element("div").cls("crt-bezel").child(edges("bezel-shade", "bezel")).child(edges("bezel-light", "light")).child(std::move(screen));
  for (Element& dialog : dialogs) bezel.children.push_back(std::move(dialog));
  return bezel;
}

}  // namespace quillby::ui
