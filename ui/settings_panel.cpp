/*
 * Builds the settings panel as a tree of elements and works out what a key does to a number
 * setting. Rows pair the core's setting tables, which hold ranges and member pointers, with the
 * wording tables here, matched by position alone. No state is kept: a control computes a whole new
 * TimerSettings from the copy it was drawn with and passes it to onChange, so the panel has to be
 * drawn again before a further press can build on the last. The step buttons and the keyboard
 * share stepNumberSetting, which keeps values in range.
 */
#include "ui/settings_panel.h"
#include "ui/rest_days_rows.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/pixel_canvas.h"

namespace quillby::ui {

namespace {

// Wording for one number setting. The id is both the row's key and the spin button's id, and with
// "-label" added it names the label. The units text also picks the format in shownText, so
// rewording it changes how the value is drawn.
struct NumberRow {
  const char* label;
  const char* id;
  const char* unit;  // what the value counts, singular and plural
  const char* units;
  const char* shorter;
  const char* longer;
};

// In the order of kNumberSettings.
constexpr NumberRow kNumberRows[] = {
    {"FOCUS", "settings-focus", "minute", "minutes", "shorter focus", "longer focus"},
    {"SHORT BREAK", "settings-short-break", "minute", "minutes", "shorter short break", "longer short break"},
    {"LONG BREAK", "settings-long-break", "minute", "minutes", "shorter long break", "longer long break"},
    {"LONG BREAK AFTER", "settings-long-break-every", "focus", "focuses", "fewer focuses before a long break",
     "more focuses before a long break"},
    {"AWAY AFTER", "settings-away-minutes", "minute", "minutes", "fewer minutes before away",
     "more minutes before away"},
};

struct FlagRow {
  const char* label;
  const char* id;
};

// Entry i describes kFlagSettings[i], so both tables need the same order and length: swapped
// entries would label the wrong switch, and a missing one would be read past the end.
constexpr FlagRow kFlagRows[] = {
    {"start the next focus after a break", "settings-auto-start"},
    {"pause a focus while the screen is locked", "settings-pause-locked"},
    {"pause a focus while you are away", "settings-pause-away"},
    {"quiet notifications during a focus", "settings-quiet"},
};

constexpr const char* kGearColor = "#b9f6c8";

// An 8 × 8 gear with an open hub, in the screen's green.
std::vector<PixelRect> gearRects() {
  // Left, top, width and height in cells. Columns 3 and 4 of rows 3 and 4 stay uncovered, which
  // makes the open hub; the colour is filled in below.
  const PixelRect cells[] = {
      {3, 0, 2, 1, {}}, {1, 1, 6, 1, {}}, {0, 3, 1, 2, {}}, {7, 3, 1, 2, {}}, {1, 2, 2, 4, {}}, {5, 2, 2, 4, {}},
      {3, 2, 2, 1, {}}, {3, 5, 2, 1, {}}, {1, 6, 6, 1, {}}, {3, 7, 2, 1, {}},
  };
  std::vector<PixelRect> rects;
  for (PixelRect r : cells) {
    r.color = kGearColor;
    rects.push_back(std::move(r));
  }
  return rects;
}

// The spoken value: 1 gives "1 minute", 25 gives "25 minutes".
std::string valueText(int value, const NumberRow& row) {
  return std::to_string(value) + " " + (value == 1 ? row.unit : row.units);
}

// The value as the dialog shows it, with its unit: "25 MIN", "EVERY 4".
std::string shownText(int value, const NumberRow& row) {
  const std::string number = std::to_string(value);
  // The string_view compares characters; comparing the bare pointers would compare addresses.
  if (std::string_view(row.units) == "minutes") return number + " MIN";
  if (std::string_view(row.units) == "focuses") return "EVERY " + number;
  // Other units fall back to the spoken text in capitals: with a unit "laps", 3 would show as "3
  // LAPS". The cast to unsigned char is needed because toupper is undefined for negative
  // characters.
  std::string text = valueText(value, row);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A step button, which repeats while it is held down; at the end of its
// range it is drawn and announced as unavailable.
Element stepButton(const char* text, const char* name, bool atLimit, std::function<void()> onStep) {
  Element button = Element("button")
                       .cls(atLimit ? "settings-step settings-step-limit" : "settings-step")
                       .attr("tabindex", "-1")
                       .attr("aria-label", name)
                       .attr("data-hold-repeats", "")
                       .text(text)
                       .onClick(std::move(onStep));
  // Only aria-disabled is set, so a click still runs onStep; the clamp in stepNumberSetting then
  // gives back the same settings.
  if (atLimit) button.attrs.emplace_back("aria-disabled", "true");
  return button;
}

}  // namespace

// An index out of range, including the -1 for no focus, gives nothing, as an unknown key does, so
// the caller can pass the key on. A step at the end of the range still returns settings,
// unchanged, and so counts as taken.
std::optional<TimerSettings> stepNumberSetting(const TimerSettings& settings, int index, std::string_view key) {
  if (index < 0 || index >= static_cast<int>(kNumberSettings.size())) return std::nullopt;
  const NumberSetting& s = kNumberSettings[static_cast<std::size_t>(index)];
  // Only a range spanning more than 10 pages by five: 1 to 60 would, while 2 to 12 spans exactly
  // 10 and pages by one.
  const int page = s.most - s.least > 10 ? 5 : 1;
  int value = settings.*s.field;
  if (key == "arrowup" || key == "arrowright") value += 1;
  else if (key == "arrowdown" || key == "arrowleft") value -= 1;
  else if (key == "pageup") value += page;
  else if (key == "pagedown") value -= page;
  else if (key == "home") value = s.least;
  else if (key == "end") value = s.most;
  else return std::nullopt;
  TimerSettings next = settings;
  // A step may overshoot until here: in a range of 1 to 60, Page Down from 3 gives -2 and ends at
  // 1.
  next.*s.field = std::clamp(value, s.least, s.most);
  return next;
}

Element settingsButton(int focusTurn, std::function<void()> onOpen) {
  Element button = Element("button")
                       .cls("settings-btn")
                       .attr("aria-label", "settings")
                       .attr("aria-haspopup", "dialog")
                       .onClick(std::move(onOpen))
                       .child(pixelCanvas({.rects = gearRects(),
                                           .gridW = 8,
                                           .gridH = 8,
                                           .cellPx = 1,
                                           .displaySize = 16,
                                           .className = {},
                                           .style = {}})
                                  .attr("aria-hidden", "true"));
  if (focusTurn > 0) button.attrs.emplace_back("data-take-focus", std::to_string(focusTurn));
  return button;
}

namespace {

using Change = std::function<void(TimerSettings)>;
using FocusNumber = std::shared_ptr<std::function<void(int)>>;

// A number setting's row: its spin button between − and +.
Element numberRow(std::size_t i, const TimerSettings& settings, const Change& change, const FocusNumber& onFocus) {
  const NumberSetting& s = kNumberSettings[i];
  const NumberRow& row = kNumberRows[i];
  const int value = settings.*s.field;
  const int index = static_cast<int>(i);
  // Makes the click handler for one direction. It holds its own copy of the settings, since it
  // runs after this function has returned. The key is kept as a bare pointer, so it has to be a
  // string literal or otherwise outlive the handler.
  auto step = [change, settings, index](const char* key) {
    return [change, settings, index, key] {
      if (auto next = stepNumberSetting(settings, index, key)) change(*next);
    };
  };
  const std::string labelId = std::string(row.id) + "-label";
  // Moving between two spin buttons fires blur before focus, so the index goes to -1 and then to
  // the new row's. Both handlers share one callback, which may be empty.
  Element spin = Element("div")
                     .cls("settings-value")
                     .attr("id", row.id)
                     .attr("role", "spinbutton")
                     .attr("tabindex", "0")
                     .attr("aria-labelledby", labelId)
                     .attr("aria-valuemin", std::to_string(s.least))
                     .attr("aria-valuemax", std::to_string(s.most))
                     .attr("aria-valuenow", std::to_string(value))
                     .attr("aria-valuetext", valueText(value, row))
                     .text(shownText(value, row))
                     .on("focus", [onFocus, index] { if (*onFocus) (*onFocus)(index); })
                     .on("blur", [onFocus] { if (*onFocus) (*onFocus)(-1); });
  // The dialog opens with the keyboard on its first setting.
  if (i == 0) spin.attrs.emplace_back("data-take-focus", "1");
  // The spin button takes the keyboard; the − and + beside it serve the
  // pointer and are left out of the tab order.
  return Element("div")
          .withKey(row.id)
          .cls("settings-row")
          .child(Element("span").cls("settings-label").attr("id", labelId).text(row.label))
          .child(stepButton("-", row.shorter, value <= s.least, step("arrowdown")))
          .child(std::move(spin))
          .child(stepButton("+", row.longer, value >= s.most, step("arrowup")));
}

// A switch's row, with a note where this desktop cannot serve it.
Element switchRow(std::size_t i, const TimerSettings& settings, const Change& change, const SettingsPanelProps& props) {
  const FlagSetting& s = kFlagSettings[i];
  const FlagRow& row = kFlagRows[i];
  const bool on = settings.*s.field;
  const std::string labelId = std::string(row.id) + "-label";
  const char* unservedNote = nullptr;
  // Comparing member pointers finds the setting itself, so the notes do not depend on the table's
  // order. The switch stays usable with a note beside it.
  if (s.field == &TimerSettings::pauseWhenAway && props.awayUnknown) {
    unservedNote = "this desktop does not say when you are away";
  } else if (s.field == &TimerSettings::quietDuringFocus && props.quietUnknown) {
    unservedNote = "this desktop's notifications cannot be held back";
  }
  const bool unserved = unservedNote != nullptr;
  Element flagRow =
      Element("div")
          .withKey(row.id)
          .cls(unserved ? "settings-row settings-row-wraps" : "settings-row")
          .child(Element("span").cls("settings-label").attr("id", labelId).text(row.label))
          .child(Element("button")
                     .cls(on ? "settings-switch settings-switch-on" : "settings-switch")
                     .attr("id", row.id)
                     .attr("role", "switch")
                     .attr("aria-checked", on ? "true" : "false")
                     .attr("aria-labelledby", labelId)
                     .text(on ? "ON" : "OFF")
                     .onClick([change, settings, field = s.field] {
                       // Flips the value the row was drawn with: two clicks on OFF before a redraw
                       // both send ON.
                       TimerSettings next = settings;
                       next.*field = !(settings.*field);
                       change(next);
                     }));
  if (unserved) {
    const std::string noteId = std::string(row.id) + "-note";
    // The button is the last child only until the note is pushed, so this has to come first.
    flagRow.children.back().attrs.emplace_back("aria-describedby", noteId);
    flagRow.children.push_back(Element("span")
                                   .cls("settings-note")
                                   .attr("id", noteId)
                                   .text(unservedNote));
  }
  return flagRow;
}

}  // namespace

Element settingsPanel(SettingsPanelProps props) {
  // Shared pointers let the handlers of all rows use one callback without copying it. From here on
  // these three callbacks in props are moved from; switchRow is given props too, but reads only
  // its two unknown flags.
  auto onChange = std::make_shared<std::function<void(TimerSettings)>>(std::move(props.onChange));
  auto onClose = std::make_shared<std::function<void()>>(std::move(props.onClose));
  auto onFocus = std::make_shared<std::function<void(int)>>(std::move(props.onFocusNumber));
  const TimerSettings settings = props.settings;
  auto change = [onChange](TimerSettings next) {
    if (*onChange) (*onChange)(next);
  };
  auto close = [onClose] {
    if (*onClose) (*onClose)();
  };

  Element list = Element("div").cls("settings-list");
  for (std::size_t i = 0; i < kNumberSettings.size(); ++i) list.children.push_back(numberRow(i, settings, change, onFocus));
  for (std::size_t i = 0; i < kFlagSettings.size(); ++i) list.children.push_back(switchRow(i, settings, change, props));
  appendRestDaysRows(list, settings, change);

  for (Element& row : props.moreRows) list.children.push_back(std::move(row));

  // The reset button takes either onReset or onUndoReset, picked by the same flag as its text, so
  // label and action agree.
  return Element("div")
      .cls("settings-backdrop")
      .onSelfClick(close)
      .child(Element("div")
                 .cls("settings-panel")
                 .attr("role", "dialog")
                 .attr("aria-modal", "true")
                 .attr("aria-labelledby", "settings-title")
                 .child(Element("div")
                            .cls("settings-header")
                            .child(Element("h2").cls("settings-title").attr("id", "settings-title").text("SETTINGS"))
                            .child(Element("button")
                                       .cls("settings-close")
                                       .attr("aria-label", "close")
                                       .text("\u00d7")
                                       .onClick(close)))
                 .child(std::move(list))
                 .child(Element("button")
                            .cls("btn btn-ghost settings-reset")
                            .text(props.canUndoReset ? "UNDO RESET" : "RESET TO DEFAULTS")
                            .onClick(props.canUndoReset ? std::move(props.onUndoReset) : std::move(props.onReset))));
}

}  // namespace quillby::ui
