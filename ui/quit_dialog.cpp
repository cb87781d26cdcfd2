/*
 * Builds the dialog that asks before quitting, its wording and buttons chosen by whether a focus
 * is under way and whether something is unsaved. The buttons and the backdrop only run the
 * callbacks from the props; nothing here closes the dialog or quits.
 */
#include "ui/quit_dialog.h"

#include <memory>
#include <utility>

namespace quillby::ui {

Element quitDialog(QuitDialogProps props) {
  // The callbacks are held through shared pointers so that the handlers own them after props is
  // gone, and the KEEP button and the backdrop run the same one. An empty callback makes its click
  // do nothing.
  auto keep = std::make_shared<std::function<void()>>(std::move(props.onKeepFocusing));
  auto quit = std::make_shared<std::function<void()>>(std::move(props.onQuit));
  auto exportFirst = std::make_shared<std::function<void()>>(std::move(props.onExport));
  auto keepFocusing = [keep] {
    if (*keep) (*keep)();
  };
  std::string text = props.focusUnderWay ? "A focus is under way. Quitting now loses it." : "";
  if (!props.unsaved.empty()) {
    // This replaces the text set above rather than adding to it, so the focus sentence is repeated
    // in front and the loss is stated once, for both cases together.
    text = (props.focusUnderWay ? "A focus is under way. " : "") + props.unsaved +
           " Quitting now loses what was not saved; EXPORT saves your records to a file first.";
  }
  Element actions = Element("div")
                        .cls("quit-actions")
                        .child(Element("button")
                                   .cls("btn btn-primary quit-keep")
                                   .attr("type", "button")
                                   .attr("autofocus", "")
                                   .text(props.focusUnderWay ? "KEEP FOCUSING" : "KEEP OPEN")
                                   .onClick(keepFocusing));
  // EXPORT is offered only when the text mentions it, and stands between the keep button, which
  // has the autofocus, and QUIT.
  if (!props.unsaved.empty()) {
    actions.children.push_back(Element("button")
                                   .cls("btn btn-ghost quit-export")
                                   .attr("type", "button")
                                   .text("EXPORT")
                                   .onClick([exportFirst] {
                                     if (*exportFirst) (*exportFirst)();
                                   }));
  }
  actions.children.push_back(Element("button")
                                 .cls("btn btn-ghost quit-quit")
                                 .attr("type", "button")
                                 .text("QUIT")
                                 .onClick([quit] {
                                   if (*quit) (*quit)();
                                 }));
  // The aria-modal mark is what the window's key listener looks for to keep Tab among these
  // buttons, and the two ids must match the aria attributes that name them.
  return Element("div")
      .cls("picker-backdrop quit-backdrop")
      .onSelfClick(keepFocusing)
      .child(Element("div")
                 .cls("picker-panel quit-panel")
                 .attr("role", "alertdialog")
                 .attr("aria-modal", "true")
                 .attr("aria-labelledby", "quit-title")
                 .attr("aria-describedby", "quit-text")
                 .child(Element("div").cls("picker-header").child(
                     Element("span").attr("id", "quit-title").text("QUIT QUILLBY?")))
                 .child(Element("p").cls("quit-text").attr("id", "quit-text").text(text))
                 .child(std::move(actions)));
}

}  // namespace quillby::ui
