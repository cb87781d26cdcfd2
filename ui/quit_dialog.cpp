/*
 * Builds the dialog as one Element tree and turns the two callbacks in the props into click
 * handlers. The backdrop and the KEEP FOCUSING button share one handler, so dismissing the
 * question counts as keeping the focus; QUIT alone reaches onQuit. Nothing here closes the dialog,
 * so the owner has to stop drawing it once a callback has run.
 */
#include "ui/quit_dialog.h"

#include <memory>
#include <utility>

namespace quillby::ui {

Element quitDialog(QuitDialogProps props) {
  auto keep = std::make_shared<std::function<void()>>(std::move(props.onKeepFocusing));
  auto quit = std::make_shared<std::function<void()>>(std::move(props.onQuit));
  // Handed over twice, to the backdrop and to the button; the copies share the one function behind
  // the pointer.
  auto keepFocusing = [keep] {
    // An empty std::function throws when called, so a callback left unset makes the click do
    // nothing.
    if (*keep) (*keep)();
  };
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
                 .child(Element("p")
                            .cls("quit-text")
                            .attr("id", "quit-text")
                            .text("A focus is under way. Quitting now loses it."))
                 .child(Element("div")
                            .cls("quit-actions")
                            .child(Element("button")
                                       .cls("btn btn-primary quit-keep")
                                       .attr("type", "button")
                                       .attr("autofocus", "")
                                       .text("KEEP FOCUSING")
                                       .onClick(keepFocusing))
                            .child(Element("button")
                                       .cls("btn btn-ghost quit-quit")
                                       .attr("type", "button")
                                       .text("QUIT")
                                       .onClick([quit] {
                                         if (*quit) (*quit)();
                                       }))));
}

}  // namespace quillby::ui
