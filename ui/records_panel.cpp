#include "ui/records_panel.h"

#include <utility>
#include <vector>

#include "sprites/breeds.h"

namespace quillby::ui {

namespace {

Element button(std::string classes, std::string label, std::string name, std::function<void()> onClick) {
  return Element("button")
      .cls(std::move(classes))
      .attr("type", "button")
      .attr("aria-label", std::move(name))
      .text(std::move(label))
      .onClick(std::move(onClick));
}

Element compareRow(std::string label, std::string now, std::string incoming) {
  return Element("tr")
      .child(Element("th").attr("scope", "row").text(std::move(label)))
      .child(Element("td").text(std::move(now)))
      .child(Element("td").text(std::move(incoming)));
}

// Focus, short break and long break in minutes: "25/5/15".
std::string lengthsText(const TimerSettings& s) {
  return std::to_string(s.focusMinutes) + "/" + std::to_string(s.shortBreakMinutes) + "/" +
         std::to_string(s.longBreakMinutes);
}

std::string onOff(bool on) { return on ? "ON" : "OFF"; }

// The settings' rows, shown where either side has settings of its own: two
// profiles on the defaults have nothing there to compare.
std::vector<Element> settingsRows(const TimerSettings& now, const TimerSettings& file) {
  if (now == TimerSettings{} && file == TimerSettings{}) return {};
  std::vector<Element> rows;
  rows.push_back(compareRow("LENGTHS", lengthsText(now), lengthsText(file)));
  rows.push_back(compareRow("LONG BREAK AFTER", std::to_string(now.longBreakEvery),
                            std::to_string(file.longBreakEvery)));
  rows.push_back(compareRow("AUTO-START", onOff(now.autoStartFocus), onOff(file.autoStartFocus)));
  rows.push_back(compareRow("PAUSE WHEN LOCKED", onOff(now.pauseWhenLocked), onOff(file.pauseWhenLocked)));
  return rows;
}

std::string catName(const std::string& id) { return std::string(findBreed(id).name); }

}  // namespace

Element recordsPanel(RecordsPanelProps props) {
  Element importButton = button("btn btn-ghost records-btn", "IMPORT", "import records", std::move(props.onImport));
  if (!props.importAllowed) {
    importButton.attrs.emplace_back("disabled", "");
    importButton.attrs.emplace_back("title", kImportWaitsTitle);
  }
  Element panel = Element("div")
                      .cls("records")
                      .child(Element("div")
                                 .cls("records-actions")
                                 .child(button("btn btn-ghost records-btn", "EXPORT", "export records",
                                               std::move(props.onExport)))
                                 .child(std::move(importButton)));

  if (props.current && props.incoming) {
    const RecordsSummary& now = *props.current;
    const RecordsSummary& file = *props.incoming;
    Element replace = button("btn btn-primary records-btn", "REPLACE", "replace records with the file's",
                             std::move(props.onReplace));
    if (!props.importAllowed) {
      replace.attrs.emplace_back("disabled", "");
      replace.attrs.emplace_back("title", kImportWaitsTitle);
    }
    Element table = Element("table")
                       .cls("records-compare")
                       .child(Element("tr")
                                  .child(Element("td"))
                                  .child(Element("th").attr("scope", "col").text("NOW"))
                                  .child(Element("th").attr("scope", "col").text("FILE")))
                       .child(compareRow("SESSIONS", std::to_string(now.totalSessions),
                                         std::to_string(file.totalSessions)))
                       .child(compareRow("BEST", std::to_string(now.best), std::to_string(file.best)))
                       .child(compareRow("DAYS", std::to_string(now.daysWithSessions),
                                         std::to_string(file.daysWithSessions)))
                       .child(compareRow("CAT", catName(now.breedId), catName(file.breedId)));
    for (Element& row : settingsRows(now.settings, file.settings)) table.children.push_back(std::move(row));
    panel.children.push_back(
        Element("div")
            .cls("records-preview")
            .attr("role", "group")
            .attr("aria-label", "import preview")
            .child(std::move(table))
            .child(Element("p").cls("records-question").text("Replace all records with the file's?"))
            .child(Element("div")
                       .cls("records-actions")
                       .child(std::move(replace))
                       .child(button("btn btn-ghost records-btn", "CANCEL", "cancel the import",
                                     std::move(props.onCancel)))));
  }
  // Always present, so that a screen reader hears each new line.
  panel.children.push_back(Element("p").cls("records-line").attr("role", "status").text(std::move(props.line)));
  return panel;
}

}  // namespace quillby::ui
