/*
 * Builds the breed dialog as an element tree from the props it is given and keeps no selection of
 * its own. The grid gets one button per catalogue entry, and clicks go back to the caller through
 * the two callbacks. Choosing a cat calls only onSelect, so closing the dialog after a choice is
 * left to the caller.
 */
#include "ui/cat_picker.h"

#include <memory>
#include <utility>
#include <vector>

#include "sprites/breeds.h"
#include "sprites/cat.h"
#include "ui/pixel_canvas.h"

namespace quillby::ui {

namespace {

// The thumbnails never change, so each breed's idle cat is worked out once.
const std::vector<PixelRect>& thumbnail(std::size_t index) {
  // Built on the first call and kept for the rest of the run, in catalogue order, so an index into
  // breedCatalog() is also the index here. The index is not checked and must be below the
  // catalogue's size.
  static const std::vector<std::vector<PixelRect>> kThumbnails = [] {
    std::vector<std::vector<PixelRect>> all;
    for (const Breed& breed : breedCatalog()) all.push_back(catRects(breed, CatState::idle, 0));
    return all;
  }();
  return kThumbnails[index];
}

bool selectedInCatalog(std::string_view selectedId) {
  for (const Breed& breed : breedCatalog()) {
    if (breed.id == selectedId) return true;
  }
  return false;
}

}  // namespace

std::string changeCatLabel(std::string_view selectedId) {
  // An id outside the catalogue still gets a label, because findBreed answers with some breed for
  // any text.
  return std::string(findBreed(selectedId).name) + " \u2014 change cat";
}

Element catPicker(CatPickerProps props) {
  // The callbacks move into shared ownership because the handlers outlive this call: every cell
  // shares one onSelect, and the backdrop and the close button share one onClose. Either may be
  // empty, so each is tested before it is called.
  auto onClose = std::make_shared<std::function<void()>>(std::move(props.onClose));
  auto onSelect = std::make_shared<std::function<void(std::string_view)>>(std::move(props.onSelect));
  auto close = [onClose] {
    if (*onClose) (*onClose)();
  };

  Element grid = Element("div").cls("picker-grid");
  const auto catalog = breedCatalog();
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const Breed& breed = catalog[i];
    // Still readable after the moves above, which took only the two callbacks out of props.
    const bool selected = breed.id == props.selectedId;
    grid.children.push_back(
        Element("button")
            .withKey(std::string(breed.id))
            .cls(selected ? "picker-cell picker-cell-selected" : "picker-cell")
            .onClick([onSelect, id = std::string(breed.id)] {
              if (*onSelect) (*onSelect)(id);
            })
            .child(pixelCanvas({.rects = thumbnail(i),
                                .gridW = kCatGridW,
                                .gridH = kCatGridH,
                                .cellPx = 4,
                                .displaySize = kThumbnailSize,
                                .className = {},
                                .style = {}}))
            .child(Element("span").cls("picker-name").text(std::string(breed.name))));
    // The button just added is the last child, so the focus mark lands on the selected cell.
    if (selected) grid.children.back().attrs.emplace_back("data-take-focus", "1");
  }
  // The keyboard starts on the cat chosen now, or on the first where the
  // stored breed is none of these.
  if (!grid.children.empty() && !selectedInCatalog(props.selectedId)) {
    grid.children.front().attrs.emplace_back("data-take-focus", "1");
  }

  // Only a click on the backdrop itself closes: clicks inside the panel
  // bubble up to it but are not its own.
  return Element("div")
      .cls("picker-backdrop")
      .onSelfClick(close)
      .child(Element("div")
                 .cls("picker-panel")
                 .attr("role", "dialog")
                 .attr("aria-modal", "true")
                 .attr("aria-labelledby", "picker-title")
                 .child(Element("div")
                            .cls("picker-header")
                            .child(Element("span").attr("id", "picker-title").text("CHOOSE YOUR CAT"))
                            .child(Element("button")
                                       .cls("picker-close")
                                       .attr("aria-label", "close")
                                       .text("\u00d7")
                                       .onClick(close)))
                 .child(std::move(grid)));
}

}  // namespace quillby::ui
