/*
 * Ties the timer, the records, the views, the sounds and the shell link into one page. Input comes
 * by keys, by handlers on drawn elements, by timers and by shell messages; it changes a model, the
 * model's change callback calls invalidate, and endEvent then stores, draws and reports, in that
 * order. Drawing builds the element tree from the models, and the handlers it puts on elements
 * lead to the same actions as the keys. The constructor wires the callbacks before it ends its
 * first event, since a change made earlier would ask for no drawing.
 */
#include "ui/app.h"

#include <algorithm>
#include <string>

#include "core/page_messages.h"
#include "core/records.h"
#include "ui/cat_picker.h"
#include "ui/clock_note.h"
#include "ui/crt_frame.h"
#include "ui/history_view.h"
#include "ui/records_panel.h"
#include "ui/room_view.h"
#include "ui/shell_messages.h"
#include "ui/timer_view.h"

namespace quillby::ui {

// Members are built in the order the class declares them, whatever this list says, and later ones
// take references to earlier ones: m_records needs m_timers, m_save needs m_records and m_shell,
// m_quit needs m_save. The callbacks given to m_timers use m_records, which is built after it, so
// they must not run until it is there.
App::App(Host& host, DomSink& dom)
    : m_renderer(dom),
      // A timer's event, such as a completed focus, may change several
      // entries: they are written together when it ends.
      m_timers(
          host.timers, [this] { endEvent(); }, [this] { m_records.store.hold(); }),
      m_shell(host.shell, [this] { endEvent(); }),
      m_records(host, m_timers),
      m_save({.watched = m_records.store,
              .markStore = host.store,
              .timers = m_timers,
              .shell = m_shell,
              .wallClock = host.wallClock,
              .transfer = m_records.transfer}),
      m_unreadable(m_records, m_shell),
      m_settingsDialog(m_records.settings, m_shell, [this] { m_unreadable.settleByChoice(kSettingsKey); }),
      m_quit(m_shell, m_records.timer, m_save),
      m_desktop(m_shell, m_records.timer, m_records.settings),
      m_status(host.shell, host.timers, host.clock),
      m_announcer(host.audio, host.notifier, host.shell),
      m_cat(m_timers),
      m_intent(m_records.sessions),
      m_tabs(CatStageHost{m_timers, host.clock, host.random, host.motion}),
      m_fromShell(listenToShell()) {
  wireOwners();
  m_unreadable.noteEntries();
  endEvent();
  // A start that judged missed days, or made the entries of a new profile,
  // has changed them already.
  // The backup waits for the end of the event, so that it holds all of the
  // event's changes: a completed focus writes the counters before the log.
  m_records.store.setOnChange([this] { m_records.transfer.noteChange(); });
  m_save.watchRefusals();
  // Changes made before the hook above was set went unnoticed by the transfer, so the store's own
  // count is asked. One note stands for them however many there were.
  if (m_records.store.changes() > 0) m_records.transfer.noteChange();
  m_records.transfer.sendBackupIfDue();
  m_records.evaluateCareSoon();
}

// The change callbacks pass values on and call invalidate; the drawing itself is left to endEvent,
// so that several changes in one event are drawn together.
void App::wireOwners() {
  FocusTimer& timer = m_records.timer;
  timer.setCallbacks({
      .onFocusComplete = [this](int, bool isLongBreak) { onFocusComplete(isLongBreak); },
      .onBreakComplete = [this] { onBreakComplete(); },
      .onAbandon = [this] { onAbandon(); },
  });
  // Set before the change callback below, so that taking the settings at start does not count as a
  // timer change for the quit question or the intent.
  timer.setSettings(m_records.settings.settings());
  timer.setOnChange([this] {
    m_quit.noteTimerChange();
    m_intent.notePhase(m_records.timer.phase());
    invalidate();
  });
  // The timer and the care model are handed the settings again before the redraw, so that it shows
  // them already applied.
  m_records.settings.setOnChange([this] {
    m_records.timer.setSettings(m_records.settings.settings());
    m_records.care.setRestDays(m_records.settings.settings().rest);
    invalidate();
  });
  m_unreadable.setOnChange([this] { invalidate(); });
  m_records.care.setOnChange([this] { invalidate(); });
  m_records.sessions.setOnChange([this] { invalidate(); });
  m_records.breed.setOnChange([this] { invalidate(); });
  m_records.transfer.setOnChange([this] { invalidate(); });
  m_save.setOnChange([this] { invalidate(); });
  m_settingsDialog.setOnChange([this] { invalidate(); });
  m_quit.setOnChange([this] { invalidate(); });
  m_desktop.setOnChange([this] { invalidate(); });
  m_cat.setOnChange([this] { invalidate(); });
  m_intent.setOnChange([this] { invalidate(); });
  // Handlers on drawn elements do not call endEvent themselves; the renderer calls it after them,
  // so a click on +1 is stored, drawn and reported like the + key.
  m_renderer.setAfterEvent([this] { endEvent(); });
}

// Runs last in the initializer list, since the receivers use m_shell and m_records. The
// subscriptions go to m_fromShell, and dropping one ends its receiver, so the list must be kept
// for as long as the commands should work.
std::vector<Subscription> App::listenToShell() {
  namespace messages = page_messages;
  // The menu may have been drawn before the state changed, so a command that
  // no longer fits does nothing rather than the opposite.
  auto command = [this](const page_messages::Message<page_messages::NoFields>& message, auto action) {
    return receiveMessage(m_shell, message, [action](const page_messages::NoFields&) { action(); });
  };
  // Names the member itself and no local copy, so the receivers that capture it stay valid after
  // this function returns.
  RecordsTransfer& transfer = m_records.transfer;
  std::vector<Subscription> subscriptions;
  subscriptions.push_back(command(messages::start::kMessage, [this] {
    // startOrPause flips the state, so without this test a start that arrives while the timer runs
    // would pause it.
    if (!m_records.timer.isRunning()) startOrPause();
  }));
  subscriptions.push_back(command(messages::pause::kMessage, [this] {
    if (m_records.timer.isRunning()) startOrPause();
  }));
  subscriptions.push_back(command(messages::reset::kMessage, [this] { clickWrapped(&FocusTimer::reset); }));
  subscriptions.push_back(command(messages::toggle::kMessage, [this] { startOrPause(); }));
  subscriptions.push_back(command(messages::skip_break::kMessage, [this] { skipBreak(); }));
  subscriptions.push_back(command(messages::unsaved_taken_back::kMessage, [&transfer] { transfer.sayUnsavedTakenBack(); }));
  subscriptions.push_back(receiveMessage(m_shell, messages::extend::kMessage,
                                         [this](const messages::extend::Body& body) { extendBy(body.minutes); }));
  // The records' own outcomes read their texts.
  subscriptions.push_back(m_shell.receive(messages::save_outcome::kName,
                                          [&transfer](std::string_view body) { transfer.takeSaveOutcome(body); }));
  subscriptions.push_back(m_shell.receive(messages::backup_outcome::kName,
                                          [&transfer](std::string_view body) { transfer.takeBackupOutcome(body); }));
  return subscriptions;
}

// Closes an event, whichever way it came. Storing goes first, so that a warning line m_save has
// afterwards stands in the same drawing; the report goes last.
void App::endEvent() {
  storeChanges();
  draw();
  reportToShell();
}

// The release lets go of the writes that a timer's event held back, before the backup is sent and
// before m_save closes the event. A key takes no hold in onKey, but ends by the same path.
void App::storeChanges() {
  m_records.store.release();
  m_records.transfer.sendBackupIfDue();
  m_save.endEvent();
}

// The stages are brought up to date before render, because timerTab and roomTab mount them into
// the tree.
void App::draw() {
  m_renderer.draw([this] {
    syncStages();
    return render();
  });
}

// Called at the end of every event, even one that changed nothing; the reporter itself decides
// what is worth a message, so steady ticks send none.
void App::reportToShell() {
  m_status.report(timerStatus());
  m_desktop.ask();
}

// The announcer keeps its long-break flag until the next focus completes, so it is masked here
// outside a break: once a long break is over the flag is still true and the status says false. The
// intent is likewise empty outside a focus.
TimerStatus App::timerStatus() const {
  const FocusTimer& timer = m_records.timer;
  const Phase phase = timer.phase();
  return {.phase = phase,
          .secondsLeft = timer.secondsLeft(),
          .running = timer.isRunning(),
          .phaseSeconds = timer.phaseSeconds(),
          .longBreak = phase == Phase::breakTime && m_announcer.longBreak(),
          .streak = timer.streak(),
          .sessions = timer.totalSessions(),
          .breed = m_records.breed.id(),
          .intent = phase == Phase::focus ? m_intent.focusIntent() : std::string()};
}

// Only ready is turned away, so a paused phase passes the test too. The click sounds before the
// timer is asked, whatever extend returns.
void App::extendBy(int minutes) {
  if (m_records.timer.phase() == Phase::ready) return;
  m_announcer.click();
  (void)m_records.timer.extend(minutes);
}

// Does nothing outside a break, not even the click, so a shell command that comes too late leaves
// a focus alone.
void App::skipBreak() {
  if (m_records.timer.phase() != Phase::breakTime) return;
  m_announcer.click();
  (void)m_records.timer.skipBreak();
}

// The click comes before the action, because the action may bring a cue of its own: resetting a
// running focus sounds the click and then, through onAbandon, the abandon cue.
void App::clickWrapped(void (FocusTimer::*action)()) {
  m_announcer.click();
  (m_records.timer.*action)();
}

// Any state but running takes start, which both begins from ready and resumes a paused phase.
void App::startOrPause() {
  clickWrapped(m_records.timer.isRunning() ? &FocusTimer::pause : &FocusTimer::start);
}

void App::showTab(Tab tab) {
  if (m_tabs.show(tab)) invalidate();
}

// The announcer has no change callback, so the redraw for the sound control is asked for here.
void App::toggleMute() {
  m_announcer.toggleMute();
  invalidate();
}

// Shared by the buttons and the F and P keys. Without a treat nothing happens at all: no click, no
// pulse and no redraw.
void App::careAction(void (CareModel::*action)()) {
  if (!m_records.care.hasTreat()) return;
  (m_records.care.*action)();
  m_announcer.click();
  m_cat.raisePulse();
  invalidate();
}

void App::replaceRecords() {
  // Every record was replaced, the unreadable ones with the rest.
  if (m_records.replace()) m_unreadable.settleAll();
}

// By now the timer stands in the break that follows, so the focus's length comes from
// completedFocusSeconds, 1500 giving 25 minutes, and the announcer reads the break's length from
// phaseSeconds. Both records get focusEndedMsAgo, since the end may already lie in the past when
// this is called.
void App::onFocusComplete(bool isLongBreak) {
  FocusTimer& timer = m_records.timer;
  m_records.care.recordSessionCompletion(timer.focusEndedMsAgo());
  m_records.sessions.recordFocus(timer.completedFocusSeconds() / 60, m_intent.focusIntent(), timer.focusEndedMsAgo());
  m_announcer.focusComplete(timer, isLongBreak);
}

void App::onBreakComplete() { m_announcer.breakComplete(m_records.timer); }

void App::onAbandon() {
  m_announcer.abandon();
  m_cat.annoy();
  invalidate();
}

// The first branch that fits takes the key, which gives the quit question precedence over the
// settings dialog and both over the page. endEvent runs for unknown keys as well.
void App::onKey(std::string_view key, std::string_view code) {
  // The digit row by its physical keys, so that a layout that puts other
  // characters there unshifted (AZERTY's &, é, ") switches tabs as well.
  if (code == "Digit1") key = "1";
  else if (code == "Digit2") key = "2";
  else if (code == "Digit3") key = "3";
  const bool inRoom = m_tabs.shown() == Tab::room;
  if (m_quit.shown()) {
    // The question is on top of everything else and holds the keys: a key
    // that reset or started the countdown would make its words untrue.
    // Escape keeps the focus, as KEEP FOCUSING does.
    if (key == "escape") m_quit.answer(false);
  } else if (m_settingsDialog.key(key)) {
    // Handled by the dialog.
  } else if (key == "field-enter") {
    if (!m_records.timer.isRunning()) startOrPause();
  } else if (key == "field-up" || key == "field-down") {
    m_intent.step(key == "field-up" ? -1 : 1);
  } else if (key == " ") {
    startOrPause();
  } else if (key == "r") {
    clickWrapped(&FocusTimer::reset);
  } else if (key == "+") {
    extendBy(1);
  } else if (key == "m") {
    toggleMute();
  } else if (key == "1") {
    showTab(Tab::timer);
  } else if (key == "2") {
    showTab(Tab::room);
  } else if (key == "3") {
    showTab(Tab::history);
  } else if (key == "f" && inRoom) {
    careAction(&CareModel::feed);
  } else if (key == "p" && inRoom) {
    careAction(&CareModel::play);
  } else if (key == "escape") {
    // Escape gets this far only with no quit question shown and the settings dialog not taking it,
    // so it closes the picker when that is the top dialog.
    if (m_records.breed.pickerOpen()) m_records.breed.closePicker();
  }
  endEvent();
}

// Both stages get the same breed, mood, pulse and clock; they differ in the cat's state and in
// size, 176 against 140.
void App::syncStages() {
  const std::string& breedId = m_records.breed.id();
  const Mood mood = m_records.care.mood();
  const int clock = m_records.timer.secondsLeft();
  const int pulse = m_cat.pulse();
  // The room's cat idles whatever the countdown does.
  m_tabs.syncStages(
      {.state = m_cat.state(m_records.timer), .breedId = breedId, .mood = mood, .pulse = pulse, .displaySize = 176, .clock = clock},
      {.state = CatState::idle, .breedId = breedId, .mood = mood, .pulse = pulse, .displaySize = 140, .clock = clock});
}

std::vector<Element> App::timerTab() {
  const FocusTimer& timer = m_records.timer;
  const Phase phase = timer.phase();
  const FirstControl first = firstControl(phase, timer.isRunning());
  std::vector<Element> items;
  items.push_back(Element("div")
                      .withKey("phase-label")
                      .cls("phase-label")
                      .attr("data-phase", std::string(phaseWord(phase)))
                      .text(std::string(phaseLabel(phase, m_announcer.longBreak()))));
  if (phase == Phase::focus && !m_intent.focusIntent().empty()) {
    items.push_back(Element("div").withKey("focus-intent").cls("focus-intent").text(m_intent.focusIntent()));
  }
  if (CatStage* stage = m_tabs.timerStage()) items.push_back(stage->mount().withKey("cat-stage"));
  items.push_back(Element("button")
                      .withKey("change-cat")
                      .cls("change-cat-btn")
                      .attr("id", "change-cat")
                      .text(changeCatLabel(m_records.breed.id()))
                      .onClick([this] { m_records.breed.openPicker(); }));
  items.push_back(Element("div").withKey("timer-display").cls("timer-display").text(formatClock(timer.secondsLeft())));
  if (timer.waitedWhileLocked()) {
    items.push_back(Element("div").withKey("lock-note").cls("lock-note").text("PAUSED WHILE LOCKED"));
  }
  if (timer.waitingForInput()) items.push_back(Element("div").withKey("away-note").cls("away-note").text("PAUSED: AWAY"));
  items.push_back(m_tabs.progressBar(progressPercent(timer.secondsLeft(), timer.phaseSeconds())));
  if (phase == Phase::ready) items.push_back(m_intent.row());
  // The label is fixed at drawing time, but the handler asks the timer again when clicked and acts
  // on the state it finds then.
  Element controls = Element("div")
                         .withKey("controls")
                         .cls("controls")
                         .child(Element("button")
                                    .cls(std::string(first.classes))
                                    .text(std::string(first.text))
                                    .onClick([this] { startOrPause(); }))
                         .child(Element("button").cls("btn btn-ghost").text("RESET").onClick([this] {
                           clickWrapped(&FocusTimer::reset);
                         }));
  // The same test as in extendBy, so the button is absent just where that would ignore it.
  if (phase != Phase::ready) {
    // A small third control beside the two, only while a phase counts.
    controls.children.push_back(Element("button")
                                    .cls("btn btn-ghost btn-extend")
                                    .attr("aria-label", "add one minute")
                                    .attr("title", "add one minute (+)")
                                    .text("+1")
                                    .onClick([this] { extendBy(1); }));
  }
  items.push_back(std::move(controls));
  items.push_back(Element("div")
                      .withKey("stats")
                      .cls("stats-row")
                      .child(stat("STREAK", std::to_string(timer.streak())))
                      .child(stat("BEST", std::to_string(timer.best())))
                      .child(stat("TOTAL", std::to_string(timer.totalSessions()))));
  items.push_back(Element("div")
                      .withKey("shortcut-hint")
                      .cls("shortcut-hint")
                      .text("SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs \u00b7 M sound"));
  // The tab's elements stand directly in the screen. Each has a key of its
  // own, so that one shown or not never shifts the others onto each other,
  // and no other tab's elements are patched into them.
  return items;
}

// The bars glide only on a change: the room's elements are created anew each
// time the tab is shown, and an element's first style never transitions.
Element App::roomTab() {
  const CareRecord& care = m_records.care.record();
  // May be null; an empty div then fills the cat's place in the view.
  CatStage* stage = m_tabs.roomStage();
  return roomView({.totalSessions = m_records.timer.totalSessions(),
                   .treats = care.treats,
                   .happiness = care.happiness,
                   .health = care.health,
                   .dailyGoal = care.dailyGoal,
                   .catStage = stage ? stage->mount() : Element("div"),
                   .onFeed = [this] { careAction(&CareModel::feed); },
                   .onPlay = [this] { careAction(&CareModel::play); },
                   .onSetGoal = [this](double goal) { m_records.care.setDailyGoal(goal); }});
}

Element App::historyTab() {
  const CareModel& careModel = m_records.care;
  const CareRecord& care = careModel.record();
  const FocusTimer& timer = m_records.timer;
  Element view = historyView({.sessionLog = care.sessionLog,
                              .dailyGoal = care.dailyGoal,
                              .streak = timer.streak(),
                              .best = timer.best(),
                              .totalSessions = timer.totalSessions(),
                              .happiness = care.happiness,
                              .health = care.health,
                              .today = careModel.todayKey(),
                              .restedDays = restedDays(care),
                              .lastJudged = care.lastEvaluatedDate,
                              .rest = careModel.restDays()});
  // Beside the counts: after the rows of figures, before the heat map.
  const auto afterFigures = std::min<std::size_t>(2, view.children.size());
  view.children.insert(view.children.begin() + static_cast<std::ptrdiff_t>(afterFigures),
                       timeByIntent({.log = &m_records.sessions.log(),
                                     .today = careModel.todayKey(),
                                     .span = m_tabs.span(),
                                     .onSpan = [this](TimeSpan span) {
                                       m_tabs.setSpan(span);
                                       invalidate();
                                     }}));
  RecordsTransfer& transfer = m_records.transfer;
  std::optional<RecordsSummary> current;
  std::optional<RecordsSummary> incoming;
  // Both summaries stay empty unless an import is under way. The current one is made afresh at
  // each drawing of this tab, so it keeps up with changes made meanwhile.
  if (transfer.importing()) {
    current = summarizeRecords(timer.stats(), care, m_records.breed.id(), m_records.settings.settings(),
                               m_records.sessions.log());
    incoming = transfer.incomingSummary();
  }
  // Replacing goes through replaceRecords and not straight to the transfer, so that the notices
  // about unreadable entries are settled with it. chooseImport is handed endEvent, by which its
  // outcome can be stored and drawn.
  view.children.push_back(recordsPanel({.importAllowed = m_records.importAllowed(),
                                        .current = std::move(current),
                                        .incoming = std::move(incoming),
                                        .line = transfer.line(),
                                        .onExport = [&transfer] { transfer.exportRecords(); },
                                        .onImport = [this] { m_records.chooseImport([this] { endEvent(); }); },
                                        .onReplace = [this] { replaceRecords(); },
                                        .onCancel = [&transfer] { transfer.cancel(); }}));
  return view;
}

std::vector<Element> App::notices() {
  std::vector<Element> notices;
  // Before the tabs, each with a key of its own, so that it comes and goes
  // without the tabs' elements being patched into each other.
  if (std::optional<Element> warning = m_save.warningLine()) notices.push_back(std::move(*warning));
  for (Element& view : m_unreadable.views()) notices.push_back(std::move(view));
  if (std::optional<Element> note = clockNote(m_records.care)) notices.push_back(std::move(*note));
  return notices;
}

// Lists the dialogs from bottom to top: picker, settings, quit question. One with another above it
// is made inert, and onKey asks them in the opposite order.
std::vector<Element> App::dialogs() {
  const bool quitShown = m_quit.shown();
  const bool settingsShown = m_settingsDialog.shown();
  // A dialog under another takes neither the pointer nor the keyboard.
  auto underAnother = [](Element dialog, bool covered) {
    if (covered) dialog.attrs.emplace_back("inert", "");
    return dialog;
  };
  std::vector<Element> dialogs;
  BreedChoice& breed = m_records.breed;
  if (breed.pickerOpen()) {
    dialogs.push_back(underAnother(catPicker({.selectedId = breed.id(),
                                              .onSelect =
                                                  [this](std::string_view id) {
                                                    // Compared before choose, which changes the id.
                                                    // Choosing the cat already shown settles nothing
                                                    // here.
                                                    if (id != m_records.breed.id()) m_unreadable.settleByChoice(kBreedKey);
                                                    m_records.breed.choose(id);
                                                  },
                                              .onClose = [&breed] { breed.closePicker(); }}),
                                   settingsShown || quitShown)
                          .withKey("picker"));
  }
  if (settingsShown) {
    dialogs.push_back(
        underAnother(m_settingsDialog.panel(!m_desktop.idleKnown(), !m_desktop.quietKnown()), quitShown));
  }
  if (quitShown) dialogs.push_back(m_quit.dialog([this] { m_records.transfer.exportRecords(); }));
  return dialogs;
}

Element App::render() {
  Element screen = crtScreen();
  screen.children.push_back(headerRow(m_settingsDialog.gear(), m_announcer.muted(), [this] { toggleMute(); }));
  screen.children.push_back(m_tabs.nav([this](Tab tab) { showTab(tab); }));
  for (Element& notice : notices()) screen.children.push_back(std::move(notice));
  // Under a dialog the screen takes neither the pointer nor the keyboard,
  // and assistive technology leaves it out, as it does a dialog under
  // another.
  if (m_records.breed.pickerOpen() || m_settingsDialog.shown() || m_quit.shown()) {
    screen.attrs.emplace_back("inert", "");
  }
  switch (m_tabs.shown()) {
    case Tab::timer:
      for (Element& item : timerTab()) screen.children.push_back(std::move(item));
      break;
    case Tab::room: screen.children.push_back(roomTab()); break;
    case Tab::history: screen.children.push_back(historyTab()); break;
  }
  // The dialogs go to the bezel and not into the screen, whose inert attribute would otherwise
  // cover them as well.
  return crtBezel(std::move(screen), dialogs());
}

}  // namespace quillby::ui
