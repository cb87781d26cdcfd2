#include "ui/records_panel.h"

#include <cmath>
#include <utility>
#include <vector>

#include "sprites/breeds.h"
#include "ui/history_view.h"
#include "ui/labelled_button.h"

namespace quillby::ui {

namespace {

// A row that REPLACE would change stands out, and a screen reader says so
// after its label.
Element compareRow(PreviewRow row) {
  Element label = Element("th").attr("scope", "row").text(std::move(row.label));
  if (row.changes) {
    // The plain label gives way to two spans, so that the spoken part can be hidden from sight.
    // The right side is built in full before the assignment, which is why the text can be moved
    // out of the old label here.
    label = Element("th")
                .attr("scope", "row")
                .child(Element("span").text(std::move(label.textContent)))
                .child(Element("span").cls("visually-hidden").text(", changes"));
  }
  return Element("tr")
      .cls(row.changes ? "records-row records-row-changed" : "records-row")
      .child(std::move(label))
      .child(Element("td").text(std::move(row.now)))
      .child(Element("td").text(std::move(row.file)));
}

// Rounds to the nearest whole number, halves upwards: 71.4 gives "71" and 71.5 gives "72".
std::string whole(double value) { return std::to_string(static_cast<long long>(std::floor(value + 0.5))); }

// The preview's figures. A stored entry that REPLACE swaps adds its figures
// here, with a field of RecordsSummary each.
const struct {
  const char* label;
  std::string (*text)(const RecordsSummary&);
} kPreviewFigures[] = {
    {"SESSIONS", [](const RecordsSummary& s) { return std::to_string(s.totalSessions); }},
    {"STREAK", [](const RecordsSummary& s) { return std::to_string(s.streak); }},
    {"BEST", [](const RecordsSummary& s) { return std::to_string(s.best); }},
    {"DAYS", [](const RecordsSummary& s) { return std::to_string(s.daysWithSessions); }},
    {"GOAL", [](const RecordsSummary& s) { return whole(s.dailyGoal); }},
    {"HAPPINESS", [](const RecordsSummary& s) { return whole(s.happiness); }},
    {"HEALTH", [](const RecordsSummary& s) { return whole(s.health); }},
    {"TREATS", [](const RecordsSummary& s) { return whole(s.treats); }},
    {"DECOR", [](const RecordsSummary& s) { return std::to_string(s.decorations); }},
    {"CAT", [](const RecordsSummary& s) { return std::string(findBreed(s.breedId).name); }},
};

std::string shortTime(double minutes) {
  const long long whole = minutes > 0 ? static_cast<long long>(std::floor(minutes)) : 0;
  if (whole < 60) return std::to_string(whole) + "m";
  return std::to_string(whole / 60) + "h" + (whole % 60 < 10 ? "0" : "") + std::to_string(whole % 60) + "m";
}

// The log's figure, shown where either side has logged a focus.
const struct {
  const char* label;
  std::string (*text)(const RecordsSummary&);
} kLogFigures[] = {
    // The focuses logged one by one, and every minute of the log, short
    // enough for one line of the narrow column: "3/1h15m".
    {"FOCUS LOG", [](const RecordsSummary& s) { return std::to_string(s.loggedFocuses) + "/" + shortTime(s.focusMinutes); }},
};

bool hasLog(const RecordsSummary& s) { return s.loggedFocuses > 0 || s.focusMinutes > 0; }

// Focus, short break and long break in minutes: "25/5/15".
std::string lengthsText(const TimerSettings& s) {
  return std::to_string(s.focusMinutes) + "/" + std::to_string(s.shortBreakMinutes) + "/" +
         std::to_string(s.longBreakMinutes);
}

std::string onOff(bool on) { return on ? "ON" : "OFF"; }

bool isLength(const NumberSetting& s) {
  return s.field == &TimerSettings::focusMinutes || s.field == &TimerSettings::shortBreakMinutes ||
         s.field == &TimerSettings::longBreakMinutes;
}

// "SA SU"; "NONE" where every day is judged.
std::string restDaysText(unsigned weekdays) {
  static constexpr const char* kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
  std::string text;
  for (int d = 1; d <= 7; ++d) {
    if (!(weekdays >> d & 1u)) continue;
    if (!text.empty()) text += " ";
    text += kDays[d - 1];
  }
  return text.empty() ? "NONE" : text;
}

// The settings' figures, shown where either side has settings of its own: two
// profiles on the defaults have nothing there to compare. Every stored
// setting has a row, taken from the settings' own tables; the three lengths
// share one.
std::vector<PreviewRow> settingsRows(const TimerSettings& now, const TimerSettings& file) {
  std::vector<PreviewRow> rows;
  auto add = [&rows](std::string_view label, std::string nowText, std::string fileText) {
    const bool changes = nowText != fileText;
    rows.push_back(
        {.label = std::string(label), .now = std::move(nowText), .file = std::move(fileText), .changes = changes});
  };
  add("LENGTHS", lengthsText(now), lengthsText(file));
  for (const NumberSetting& s : kNumberSettings) {
    if (isLength(s)) continue;
    add(s.label.empty() ? s.member : s.label, std::to_string(now.*s.field), std::to_string(file.*s.field));
  }
  for (const FlagSetting& s : kFlagSettings) {
    add(s.label.empty() ? s.member : s.label, onOff(now.*s.field), onOff(file.*s.field));
  }
  add(kRestDaysLabel, restDaysText(now.rest.weekdays), restDaysText(file.rest.weekdays));
  auto until = [](const DateKey& day) { return day.empty() ? std::string("NONE") : std::string(day); };
  add(kAwayUntilLabel, until(now.rest.awayUntil), until(file.rest.awayUntil));
  return rows;
}

}  // namespace

std::vector<PreviewRow> previewRows(const RecordsSummary& now, const RecordsSummary& file) {
  std::vector<PreviewRow> rows;
  for (const auto& figure : kPreviewFigures) {
    PreviewRow row{.label = figure.label, .now = figure.text(now), .file = figure.text(file), .changes = false};
    // Marked as the user reads it: a change too small to show is no change.
    row.changes = row.now != row.file;
    rows.push_back(std::move(row));
  }
  if (hasLog(now) || hasLog(file)) {
    for (const auto& figure : kLogFigures) {
      PreviewRow row{.label = figure.label, .now = figure.text(now), .file = figure.text(file), .changes = false};
      row.changes = row.now != row.file;
      rows.push_back(std::move(row));
    }
  }
  if (now.settings == TimerSettings{} && file.settings == TimerSettings{}) return rows;
  for (PreviewRow& row : settingsRows(now.settings, file.settings)) rows.push_back(std::move(row));
  return rows;
}

Element recordsPanel(RecordsPanelProps props) {
  Element importButton =
      labelledButton("btn btn-ghost records-btn", "IMPORT", "import records", std::move(props.onImport));
  if (!props.importAllowed) {
    importButton.attrs.emplace_back("disabled", "");
    importButton.attrs.emplace_back("title", kImportWaitsTitle);
  }
  Element panel = Element("div")
                      .cls("records")
                      .child(Element("div")
                                 .cls("records-actions")
                                 .child(labelledButton("btn btn-ghost records-btn", "EXPORT", "export records",
                                               std::move(props.onExport)))
                                 .child(std::move(importButton)));

  if (props.current && props.incoming) {
    const RecordsSummary& now = *props.current;
    const RecordsSummary& file = *props.incoming;
    Element replace = labelledButton("btn btn-primary records-btn", "REPLACE", "replace records with the file's",
                             std::move(props.onReplace));
    if (!props.importAllowed) {
      replace.attrs.emplace_back("disabled", "");
      replace.attrs.emplace_back("title", kImportWaitsTitle);
    }
    Element table = Element("table").cls("records-compare").child(
        Element("tr")
            .child(Element("td"))
            .child(Element("th").attr("scope", "col").text("NOW"))
            .child(Element("th").attr("scope", "col").text("FILE")));
    for (PreviewRow& row : previewRows(now, file)) table.children.push_back(compareRow(std::move(row)));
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
                       .child(labelledButton("btn btn-ghost records-btn", "CANCEL", "cancel the import",
                                     std::move(props.onCancel)))));
  }
  // Always present, so that a screen reader hears each new line.
  panel.children.push_back(Element("p").cls("records-line").attr("role", "status").text(std::move(props.line)));
  return panel;
}

}  // namespace quillby::ui
