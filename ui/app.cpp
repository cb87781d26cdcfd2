#include "ui/app.h"

#include <algorithm>
#include <string>

#include "core/json.h"
#include "core/page_messages.h"
#include "core/records_journal.h"
#include "sprites/breeds.h"
#include "ui/cat_picker.h"
#include "ui/history_view.h"
#include "ui/phase_notice.h"
#include "ui/quit_dialog.h"
#include "ui/records_panel.h"
#include "ui/room_view.h"
#include "ui/settings_panel.h"
#include "ui/timer_view.h"

namespace quillby::ui {

namespace {

constexpr int kAnnoyedMs = 2400;
// How many of the last intents the field offers to pick again.
constexpr int kIntentPicks = 3;
// How often refused writes are tried again while the store refuses them.
constexpr int kStoreAgainMs = 5000;
// The quit question: the shell asks, the page says it shows it, and says
// "quit" when the window may close.
constexpr const char* kQuitQuestionMessage = page_messages::quit_question::kName;
constexpr const char* kQuitQuestionShownMessage = page_messages::quit_question_shown::kName;
constexpr const char* kQuitMessage = page_messages::quit::kName;
constexpr const char* kSaveOutcomeMessage = page_messages::save_outcome::kName;
constexpr const char* kWriteFailureMessage = page_messages::write_failure::kName;
constexpr const char* kToggleMessage = page_messages::toggle::kName;
constexpr const char* kSkipBreakMessage = page_messages::skip_break::kName;
constexpr const char* kExtendMessage = page_messages::extend::kName;

bool catalogBreed(std::string_view id) {
  for (const Breed& breed : breedCatalog()) {
    if (breed.id == id) return true;
  }
  return false;
}

}  // namespace

App::App(Host& host, DomSink& dom)
    : m_renderer(dom),
      m_cues(host.audio),
      m_notifier(host.notifier),
      // A timer's event, such as a completed focus, may change several
      // entries: they are written together when it ends.
      m_timers(
          host.timers, [this] { flush(); }, [this] { m_watchedStore.hold(); }),
      m_journal(finishInterruptedReplace(host.store,
                                         [&host](const std::vector<StoredEntry>& entries) {
                                           return journalValuesAcceptable(entries, toDateKey(host.calendar.today()),
                                                                          &catalogBreed);
                                         })),
      m_watchedStore(host.store),
      m_settings(m_watchedStore),
      m_timer(m_watchedStore, m_timers, host.clock),
      m_care(m_watchedStore, host.calendar, m_settings.settings().rest),
      m_sessions(m_watchedStore, host.calendar),
      m_breed(m_watchedStore),
      m_unreadable(host.shell),
      m_records({.store = m_watchedStore,
                 .files = host.files,
                 .wallClock = host.wallClock,
                 .calendar = host.calendar,
                 .shell = host.shell,
                 .knownBreed = &catalogBreed}),
      m_stageHost{m_timers, host.clock, host.random, host.motion},
      m_shell(host.shell),
      m_status(host.shell, host.timers, host.clock),
      m_autostart(host.shell),
      m_shortcuts(host.shell),
      m_writeMarks(m_watchedStore, host.store, host.shell, host.wallClock) {
  m_timer.setCallbacks({
      .onFocusComplete = [this](int, bool isLongBreak) { onFocusComplete(isLongBreak); },
      .onBreakComplete = [this] { onBreakComplete(); },
      .onAbandon = [this] { onAbandon(); },
  });
  m_timer.setSettings(m_settings.settings());
  m_timer.setOnChange([this] {
    // A focus that ended under the quit question (it completed, or the
    // status icon's Reset ended it) leaves nothing to lose: the question
    // goes, and the window stays until it is closed again. Changes not
    // saved keep it up.
    if (m_quitAsked && m_timer.phase() != Phase::focus && !changesUnsaved()) m_quitAsked = false;
    notePhase();
    invalidate();
  });
  m_settings.setOnChange([this] {
    m_timer.setSettings(m_settings.settings());
    m_care.setRestDays(m_settings.settings().rest);
    invalidate();
  });
  m_care.setOnChange([this] { invalidate(); });
  m_sessions.setOnChange([this] { invalidate(); });
  m_breed.setOnChange([this] { invalidate(); });
  m_records.setOnChange([this] { invalidate(); });
  m_writeMarks.setOnChange([this] { invalidate(); });
  // The shell's word on the autostart entry is an event of its own.
  m_autostart.setOnChange([this] {
    invalidate();
    flush();
  });
  m_shortcuts.setOnChange([this] {
    invalidate();
    flush();
  });
  m_renderer.setAfterEvent([this] { flush(); });
  listenToShell();
  noteUnreadableEntries();
  flush();
  // A start that judged missed days, or made the entries of a new profile,
  // has changed them already.
  // The backup waits for the end of the event, so that it holds all of the
  // event's changes: a completed focus writes the counters before the log.
  m_watchedStore.setOnChange([this] { m_records.noteChange(); });
  m_watchedStore.setOnRefusal([this] { onStoreRefused(); });
  if (!m_watchedStore.allStored()) onStoreRefused();
  if (m_watchedStore.changes() > 0) m_records.noteChange();
  m_records.sendBackupIfDue();
  // The days left over after a long absence are judged once the screen is
  // up, so a slow first evaluation never holds back the first paint.
  m_secondEvaluation = m_timers.startOneShot(
      [this] {
        m_secondEvaluation = kNoTimer;
        m_care.evaluateAgain();
      },
      0);
}

App::~App() {
  m_timers.cancel(m_secondEvaluation);
  m_timers.cancel(m_annoyedClear);
  m_timers.cancel(m_storeAgain);
}

void App::noteUnreadableEntries() {
  for (const PersistentEntry* entry : {&m_timer.entry(), &m_care.entry(), &m_settings.entry(), &m_breed.entry(),
                                      &m_sessions.entry()}) {
    if (entry->damaged()) m_unreadable.found(entry->key(), *entry->damaged());
  }
}

void App::takeOverEntry(std::string_view key, const std::string& text) {
  const DateKey today = m_care.todayKey();
  if (key == kStatsKey) m_timer.replaceStored(readStoredStats(text));
  if (key == kCareKey) m_care.replaceRecord(text.empty() ? defaultCareRecord(today) : parseCareRecord(text, today));
  if (key == kBreedKey) m_breed.replaceStored(text);
  if (key == kSettingsKey) m_settings.replaceStored(text);
  if (key == kSessionsKey) m_sessions.replaceStored(text);
}

void App::restoreUnreadable(const std::string& key) {
  const UnreadableRecord* record = m_unreadable.find(key);
  if (!record || !record->backup) return;
  const BackupOffer offer = *record->backup;
  const std::vector<StoredEntry> entries = {{key, offer.text}};
  invalidate();
  if (const auto replaced = replaceEntries(m_watchedStore, entries); !replaced) {
    // The record waits as it was; a refused restore is not written later.
    m_watchedStore.forgetUnstored(kReplacingKey, replaceJournalText(entries));
    m_watchedStore.forgetUnstored(key, offer.text);
    m_unreadableLine = "Not restored: the records could not be stored; nothing was changed.";
    return;
  }
  takeOverEntry(key, offer.text);
  m_unreadable.settle(key);
  std::string name = recordName(key);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  m_unreadableLine = name + " is restored from " + offerSource(offer) + ".";
}

void App::startUnreadableAfresh(const std::string& key) {
  const UnreadableRecord* record = m_unreadable.find(key);
  // The stored text is written over only once a copy of it is kept.
  if (!record || record->keptPath.empty()) return;
  const std::string keptPath = record->keptPath;
  if (key == kStatsKey) m_timer.startAfresh();
  if (key == kCareKey) m_care.startAfresh();
  if (key == kBreedKey) m_breed.startAfresh();
  if (key == kSettingsKey) m_settings.startAfresh();
  if (key == kSessionsKey) m_sessions.startAfresh();
  m_unreadable.settle(key);
  std::string name = recordName(key);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  m_unreadableLine = name + " starts afresh; the text that could not be read stays in " + keptPath + ".";
  invalidate();
}

void App::settleByChoice(std::string_view key) {
  const UnreadableRecord* record = m_unreadable.find(key);
  if (record && !record->keptPath.empty()) startUnreadableAfresh(std::string(key));
}

std::string App::clockNote() const {
  const std::string today = m_care.todayKey();
  switch (m_care.clockVerdict()) {
    case ClockVerdict::agrees: return {};
    case ClockVerdict::beforeLastJudged:
      return "The clock says " + today + ", before the day last judged (" +
             std::string(m_care.record().lastEvaluatedDate) +
             "): the cat's days are not judged until a start whose clock agrees with the records.";
    case ClockVerdict::farAfterActivity:
      return "The clock says " + today + ", more than " + std::to_string(kMostDaysAfterActivity) +
             " days after the latest activity in the records (" + newestActivity(m_care.record(), today) +
             "): the cat's days are not judged at this start. If the date is right, complete a focus, and the "
             "next start judges them.";
  }
  return {};
}

void App::onStoreRefused() {
  invalidate();
  if (m_storeAgain != kNoTimer) return;
  m_storeAgain = m_timers.startRepeating(
      [this] {
        if (!m_watchedStore.storeAgain()) return;
        m_timers.cancel(m_storeAgain);
        m_storeAgain = kNoTimer;
        invalidate();
      },
      kStoreAgainMs);
}

void App::flush() {
  m_watchedStore.release();
  m_records.sendBackupIfDue();
  sendUnsavedRecords();
  m_writeMarks.markWrites();
  if (m_dirty) {
    m_dirty = false;
    syncStages();
    m_renderer.render(render());
  } else {
    m_renderer.renderComponents();
  }
  m_status.report(timerStatus());
  askForAwayWatch();
  askForQuiet();
}

void App::askForQuiet() {
  const bool quiet =
      m_settings.settings().quietDuringFocus && m_timer.phase() == Phase::focus && m_timer.isRunning();
  if (m_quietSent == quiet) return;
  m_quietSent = quiet;
  (void)m_shell.send(page_messages::quiet::kName, page_messages::quiet::write(quiet));
}

void App::askForAwayWatch() {
  const TimerSettings& settings = m_settings.settings();
  const page_messages::away_watch::Body body{.minutes = settings.pauseWhenAway ? settings.awayMinutes : 0,
                                             .watch = m_timer.wantsAwayWatch()};
  if (m_awayWatchSent == body) return;
  m_awayWatchSent = body;
  (void)m_shell.send(page_messages::away_watch::kName, page_messages::away_watch::write(body));
}

TimerStatus App::timerStatus() const {
  const Phase phase = m_timer.phase();
  return {.phase = phase,
          .secondsLeft = m_timer.secondsLeft(),
          .running = m_timer.isRunning(),
          .phaseSeconds = m_timer.phaseSeconds(),
          .longBreak = phase == Phase::breakTime && m_longBreak,
          .streak = m_timer.streak(),
          .sessions = m_timer.totalSessions(),
          .breed = m_breed.id(),
          .intent = phase == Phase::focus ? m_focusIntent : std::string()};
}

void App::listenToShell() {
  m_fromShell.reserve(16);
  m_fromShell.push_back(m_shell.receive(page_messages::start::kName, [this](std::string_view) { onShellCommand(&App::startFromShell); }));
  m_fromShell.push_back(m_shell.receive(page_messages::pause::kName, [this](std::string_view) { onShellCommand(&App::pauseFromShell); }));
  m_fromShell.push_back(m_shell.receive(page_messages::reset::kName, [this](std::string_view) { onShellCommand(&App::resetFromShell); }));
  m_fromShell.push_back(m_shell.receive(page_messages::screen_lock::kName, [this](std::string_view body) {
    onScreenLock(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::away::kName, [this](std::string_view body) {
    onAway(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::idle_source::kName, [this](std::string_view body) {
    onIdleSource(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::quiet_source::kName, [this](std::string_view body) {
    const auto message = json::parse(body);
    const json::Value* available =
        message && message->isObject() ? message->find(page_messages::quiet_source::kAvailable) : nullptr;
    if (available && available->isBoolean()) {
      m_quietKnown = available->asBoolean();
      invalidate();
    }
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(kQuitQuestionMessage, [this](std::string_view) { onShellCommand(&App::askToQuit); }));
  m_fromShell.push_back(m_shell.receive(kToggleMessage, [this](std::string_view) { onShellCommand(&App::toggleFromShell); }));
  m_fromShell.push_back(m_shell.receive(kSkipBreakMessage, [this](std::string_view) { onShellCommand(&App::skipBreakFromShell); }));
  m_fromShell.push_back(m_shell.receive(kExtendMessage, [this](std::string_view body) {
    extendFromShell(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(kSaveOutcomeMessage, [this](std::string_view body) {
    m_records.takeSaveOutcome(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::unsaved_taken_back::kName, [this](std::string_view) {
    m_records.sayUnsavedTakenBack();
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::backup_outcome::kName, [this](std::string_view body) {
    m_records.takeBackupOutcome(body);
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(page_messages::unreadable_kept::kName, [this](std::string_view body) {
    m_unreadable.takeKept(body, m_care.todayKey(), &catalogBreed);
    invalidate();
    flush();
  }));
  m_fromShell.push_back(m_shell.receive(kWriteFailureMessage, [this](std::string_view body) {
    m_writeMarks.takeWriteFailure(body);
    flush();
  }));
}

void App::onScreenLock(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* locked = message && message->isObject() ? message->find(page_messages::screen_lock::kLocked) : nullptr;
  if (!locked || !locked->isBoolean()) return;
  m_timer.setScreenLocked(locked->asBoolean());
}

bool App::changesUnsaved() const { return !m_watchedStore.allStored() || !m_writeMarks.failure().empty(); }

void App::sendUnsavedRecords() {
  // While the store refuses changes, the shell holds the records as they
  // should be, and keeps them in a file if the program ends so; once all
  // is stored it lets them go.
  std::string document;
  if (changesUnsaved()) {
    std::optional<std::string> now = m_records.recordsDocument();
    if (!now) return;
    document = std::move(*now);
  }
  if (document == m_unsavedSent) return;
  if (m_shell.send(page_messages::unsaved_records::kName, page_messages::unsaved_records::write(document))) {
    m_unsavedSent = std::move(document);
  }
}

void App::onAway(std::string_view body) {
  const auto message = json::parse(body);
  if (!message || !message->isObject()) return;
  const json::Value* away = message->find(page_messages::away::kAway);
  if (!away || !away->isBoolean()) return;
  const json::Value* idle = message->find(page_messages::away::kIdleMs);
  const double idleMs = idle && idle->isNumber() && idle->asNumber() >= 0 ? idle->asNumber() : 0;
  m_timer.setAway(away->asBoolean(), idleMs);
}

void App::onIdleSource(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* available =
      message && message->isObject() ? message->find(page_messages::idle_source::kAvailable) : nullptr;
  if (!available || !available->isBoolean()) return;
  m_idleKnown = available->asBoolean();
  invalidate();
}

void App::askToQuit() {
  // A break or a ready timer has nothing to lose, unless the store refuses
  // changes.
  if (m_timer.phase() != Phase::focus && !changesUnsaved()) {
    m_quitAsked = false;
    m_writeMarks.markBeforeQuit();
    // Where no shell listens, no window waits for the answer.
    (void)m_shell.send(kQuitMessage, "{}");
    return;
  }
  m_quitAsked = true;
  invalidate();
  // Where no shell listens, nothing waits to hear it; the question shows.
  (void)m_shell.send(kQuitQuestionShownMessage, "{}");
}

void App::answerQuit(bool quit) {
  m_quitAsked = false;
  invalidate();
  if (quit) {
    m_writeMarks.markBeforeQuit();
    // Where no shell listens, no window waits for the answer.
    (void)m_shell.send(kQuitMessage, "{}");
  }
}

void App::onShellCommand(void (App::*command)()) {
  (this->*command)();
  flush();
}

// The menu may have been drawn before the state changed, so a command that
// no longer fits does nothing rather than the opposite.
void App::startFromShell() {
  if (!m_timer.isRunning()) startOrPause();
}

void App::pauseFromShell() {
  if (m_timer.isRunning()) startOrPause();
}

void App::resetFromShell() { clickWrapped(&FocusTimer::reset); }

void App::toggleFromShell() { startOrPause(); }

void App::skipBreakFromShell() { skipBreak(); }

void App::extendFromShell(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* minutes =
      message && message->isObject() ? message->find(page_messages::extend::kMinutes) : nullptr;
  if (!minutes || !minutes->isNumber()) return;
  const double value = minutes->asNumber();
  if (!(value >= kLeastExtendMinutes && value <= kMostExtendMinutes) || static_cast<int>(value) != value) return;
  extendBy(static_cast<int>(value));
}

void App::extendBy(int minutes) {
  if (m_timer.phase() == Phase::ready) return;
  playClickCue();
  (void)m_timer.extend(minutes);
}

void App::skipBreak() {
  if (m_timer.phase() != Phase::breakTime) return;
  playClickCue();
  (void)m_timer.skipBreak();
}

void App::notePhase() {
  const Phase phase = m_timer.phase();
  // However the focus began (START, SPACE, Enter in the field, the status
  // icon's menu or by itself after a break), it is for the intent in the
  // field at that moment.
  if (phase == Phase::focus && m_shownPhase != Phase::focus) m_focusIntent = cleanIntent(m_intent);
  m_shownPhase = phase;
}

void App::stepIntent(int step) {
  const std::vector<std::string> recent = recentIntents(m_sessions.log(), kIntentPicks);
  if (recent.empty()) return;
  const auto at = std::find(recent.begin(), recent.end(), cleanIntent(m_intent));
  int index = at == recent.end() ? (step > 0 ? -1 : static_cast<int>(recent.size())) : static_cast<int>(at - recent.begin());
  index = std::clamp(index + step, 0, static_cast<int>(recent.size()) - 1);
  m_intent = recent[static_cast<std::size_t>(index)];
  invalidate();
}

Element App::intentRow() {
  Element row = Element("div").withKey("intent").cls("intent-row");
  row.children.push_back(Element("input")
                             .cls("intent-input")
                             .attr("type", "text")
                             .attr("maxlength", std::to_string(kMaxIntentChars))
                             .attr("placeholder", "FOCUS ON \u2026")
                             .attr("aria-label", "focus on")
                             .attr("autocomplete", "off")
                             .attr("spellcheck", "false")
                             .attr("data-field-keys", "")
                             .attr("data-value", m_intent)
                             .onInput([this](const std::string& typed) {
                               m_intent = typed;
                               invalidate();
                             }));
  const std::vector<std::string> recent = recentIntents(m_sessions.log(), kIntentPicks);
  if (!recent.empty()) {
    Element picks = Element("div").cls("intent-picks").attr("role", "group").attr("aria-label", "last intents");
    for (const std::string& intent : recent) {
      const bool chosen = cleanIntent(m_intent) == intent;
      picks.children.push_back(Element("button")
                                   .cls(chosen ? "intent-pick intent-pick-chosen" : "intent-pick")
                                   .attr("type", "button")
                                   .attr("aria-pressed", chosen ? "true" : "false")
                                   .text(intent)
                                   .onClick([this, intent] {
                                     m_intent = intent;
                                     invalidate();
                                   }));
    }
    row.children.push_back(std::move(picks));
  }
  return row;
}

void App::playClickCue() { m_cues.playClick(m_muted); }

void App::onFocusComplete(bool isLongBreak) {
  m_longBreak = isLongBreak;
  m_cues.playFocusComplete(m_muted);
  m_care.recordSessionCompletion(m_timer.focusEndedMsAgo());
  m_sessions.recordFocus(m_timer.completedFocusSeconds() / 60, m_focusIntent, m_timer.focusEndedMsAgo());
  // The break under way is the one the notice names: its length was fixed
  // when it began.
  notifyIfAway(m_notifier, focusCompleteNotice(m_timer.phaseSeconds()));
  // Where no shell listens, nobody waits to hear it.
  (void)m_shell.send(page_messages::phase_finished::kName, page_messages::phase_finished::write("focus"));
}

void App::onBreakComplete() {
  m_cues.playBreakComplete(m_muted);
  (void)m_shell.send(page_messages::phase_finished::kName, page_messages::phase_finished::write("break"));
  if (m_timer.waitingForInput()) {
    notifyIfAway(m_notifier, breakOverAwayNotice());
    return;
  }
  const bool focusStarted = m_timer.phase() == Phase::focus && m_timer.isRunning();
  notifyIfAway(m_notifier, breakOverNotice(focusStarted ? AfterBreak::focusStarted : AfterBreak::ready,
                                           m_timer.phaseSeconds()));
}

void App::onAbandon() {
  m_cues.playAbandon(m_muted);
  // The cat stays annoyed until a while after the latest abandon.
  m_annoyed = true;
  m_timers.cancel(m_annoyedClear);
  m_annoyedClear = m_timers.startOneShot(
      [this] {
        m_annoyedClear = kNoTimer;
        m_annoyed = false;
        invalidate();
      },
      kAnnoyedMs);
  invalidate();
}

std::string App::catState() const {
  if (m_annoyed) return "annoyed";
  if (m_timer.phase() == Phase::focus && m_timer.isRunning()) return "hunt";
  if (m_timer.phase() == Phase::breakTime) return "sleep";
  return "idle";
}

void App::syncStages() {
  auto sync = [this](std::unique_ptr<CatStage>& stage, bool shown, CatStageProps props) {
    if (!shown) stage.reset();
    else if (stage) stage->update(std::move(props));
    else stage = std::make_unique<CatStage>(m_stageHost, std::move(props));
  };
  const std::string& breedId = m_breed.id();
  const std::string mood(moodWord(m_care.mood()));
  const int clock = m_timer.secondsLeft();
  sync(m_timerStage, m_tab == Tab::timer,
       {.state = catState(), .breedId = breedId, .mood = mood, .pulse = m_pulse, .displaySize = 176, .clock = clock});
  // The room's cat idles whatever the countdown does.
  sync(m_roomStage, m_tab == Tab::room,
       {.state = "idle", .breedId = breedId, .mood = mood, .pulse = m_pulse, .displaySize = 140, .clock = clock});
}

void App::clickWrapped(void (FocusTimer::*action)()) {
  playClickCue();
  (m_timer.*action)();
}

void App::startOrPause() {
  clickWrapped(m_timer.isRunning() ? &FocusTimer::pause : &FocusTimer::start);
}

void App::showTab(Tab tab) {
  if (tab == m_tab) return;
  m_tab = tab;
  invalidate();
}

void App::closeSettings() {
  m_settingsOpen = false;
  m_settingsField = -1;
  ++m_settingsCloses;
  m_beforeReset.reset();
  invalidate();
}

// A change after a reset is the user's own again: the reset stays.
void App::changeSettings(TimerSettings next) {
  if (next != m_settings.settings()) m_beforeReset.reset();
  settleByChoice(kSettingsKey);
  m_settings.change(next);
  invalidate();
}

void App::resetSettings() {
  const TimerSettings before = m_settings.settings();
  settleByChoice(kSettingsKey);
  m_settings.resetToDefaults();
  if (before != m_settings.settings()) m_beforeReset = before;
  invalidate();
}

void App::undoSettingsReset() {
  if (!m_beforeReset) return;
  const TimerSettings before = *m_beforeReset;
  m_beforeReset.reset();
  settleByChoice(kSettingsKey);
  m_settings.change(before);
  invalidate();
}

bool App::settingsKey(std::string_view key) {
  if (!m_settingsOpen) return false;
  if (key == "escape") {
    closeSettings();
    return true;
  }
  if (auto next = stepNumberSetting(m_settings.settings(), m_settingsField, key)) {
    changeSettings(*next);
    return true;
  }
  return false;
}

void App::toggleMute() {
  m_muted = !m_muted;
  invalidate();
}

void App::onKey(std::string_view key, std::string_view code) {
  // The digit row by its physical keys, so that a layout that puts other
  // characters there unshifted (AZERTY's &, é, ") switches tabs as well.
  if (code == "Digit1") key = "1";
  else if (code == "Digit2") key = "2";
  else if (code == "Digit3") key = "3";
  if (m_quitAsked) {
    // The question is on top of everything else and holds the keys: a key
    // that reset or started the countdown would make its words untrue.
    // Escape keeps the focus, as KEEP FOCUSING does.
    if (key == "escape") answerQuit(false);
  } else if (settingsKey(key)) {
    // Handled by the dialog.
  } else if (key == "field-enter") {
    if (!m_timer.isRunning()) startOrPause();
  } else if (key == "field-up" || key == "field-down") {
    stepIntent(key == "field-up" ? -1 : 1);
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
  } else if (key == "f" && m_tab == Tab::room) {
    careAction(&CareModel::feed);
  } else if (key == "p" && m_tab == Tab::room) {
    careAction(&CareModel::play);
  } else if (key == "escape") {
    if (m_breed.pickerOpen()) m_breed.closePicker();
  }
  flush();
}

std::vector<Element> App::timerTab() {
  const Phase phase = m_timer.phase();
  const FirstControl first = firstControl(phase, m_timer.isRunning());
  const double progress = progressPercent(m_timer.secondsLeft(), m_timer.phaseSeconds());
  if (progress != m_barShown) {
    m_barGlides = progressGlides(m_barShown, progress);
    m_barShown = progress;
  }

  std::vector<Element> items;
  items.push_back(Element("div")
                      .withKey("phase-label")
                      .cls("phase-label")
                      .attr("data-phase", std::string(phaseWord(phase)))
                      .text(std::string(phaseLabel(phase, m_longBreak))));
  if (phase == Phase::focus && !m_focusIntent.empty()) {
    items.push_back(Element("div").withKey("focus-intent").cls("focus-intent").text(m_focusIntent));
  }
  if (m_timerStage) items.push_back(m_timerStage->mount().withKey("cat-stage"));
  items.push_back(
      Element("button").withKey("change-cat").cls("change-cat-btn").attr("id", "change-cat").text(changeCatLabel(m_breed.id())).onClick([this] { m_breed.openPicker(); }));
  items.push_back(
      Element("div").withKey("timer-display").cls("timer-display").text(formatClock(m_timer.secondsLeft())));
  if (m_timer.waitedWhileLocked()) {
    items.push_back(Element("div").withKey("lock-note").cls("lock-note").text("PAUSED WHILE LOCKED"));
  }
  if (m_timer.waitingForInput()) {
    items.push_back(Element("div").withKey("away-note").cls("away-note").text("PAUSED: AWAY"));
  }
  Element fill = Element("div").cls("progress-fill").css("width", cssNumber(progress, "%"));
  if (!m_barGlides) fill.style.emplace_back("transition", "none");
  items.push_back(Element("div").withKey("progress").cls("progress-track").child(std::move(fill)));
  if (phase == Phase::ready) items.push_back(intentRow());
  items.push_back(Element("div")
                      .withKey("controls")
                      .cls("controls")
                      .child(Element("button")
                                 .cls(std::string(first.classes))
                                 .text(std::string(first.text))
                                 .onClick([this] { startOrPause(); }))
                      .child(Element("button")
                                 .cls("btn btn-ghost")
                                 .text("RESET")
                                 .onClick([this] { clickWrapped(&FocusTimer::reset); })));
  if (phase != Phase::ready) {
    // A small third control beside the two, only while a phase counts.
    items.back().children.push_back(Element("button")
                                        .cls("btn btn-ghost btn-extend")
                                        .attr("aria-label", "add one minute")
                                        .attr("title", "add one minute (+)")
                                        .text("+1")
                                        .onClick([this] { extendBy(1); }));
  }
  items.push_back(Element("div")
                      .withKey("stats")
                      .cls("stats-row")
                      .child(stat("STREAK", std::to_string(m_timer.streak())))
                      .child(stat("BEST", std::to_string(m_timer.best())))
                      .child(stat("TOTAL", std::to_string(m_timer.totalSessions()))));
  items.push_back(Element("div")
                      .withKey("shortcut-hint")
                      .cls("shortcut-hint")
                      .text("SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs \u00b7 M sound"));
  // The tab's elements stand directly in the screen. Each has a key of its
  // own, so that one shown or not never shifts the others onto each other,
  // and no other tab's elements are patched into them.
  return items;
}

void App::careAction(void (CareModel::*action)()) {
  if (m_care.record().treats <= 0) return;
  (m_care.*action)();
  playClickCue();
  ++m_pulse;
  invalidate();
}

// The bars glide only on a change: the room's elements are created anew each
// time the tab is shown, and an element's first style never transitions.
Element App::roomTab() {
  const CareRecord& care = m_care.record();
  return roomView({.totalSessions = m_timer.totalSessions(),
                   .treats = care.treats,
                   .happiness = care.happiness,
                   .health = care.health,
                   .dailyGoal = care.dailyGoal,
                   .catStage = m_roomStage ? m_roomStage->mount() : Element("div"),
                   .onFeed = [this] { careAction(&CareModel::feed); },
                   .onPlay = [this] { careAction(&CareModel::play); },
                   .onSetGoal = [this](double goal) { m_care.setDailyGoal(goal); }});
}

Element App::historyTab() {
  const CareRecord& care = m_care.record();
  Element view = historyView({.sessionLog = care.sessionLog,
                      .dailyGoal = care.dailyGoal,
                      .streak = m_timer.streak(),
                      .best = m_timer.best(),
                      .totalSessions = m_timer.totalSessions(),
                      .happiness = care.happiness,
                      .health = care.health,
                      .today = m_care.todayKey(),
                      .restedDays = restedDays(care),
                      .lastJudged = care.lastEvaluatedDate,
                      .rest = m_care.restDays()});
  // Beside the counts: after the rows of figures, before the heat map.
  const auto afterFigures = std::min<std::size_t>(2, view.children.size());
  view.children.insert(view.children.begin() + static_cast<std::ptrdiff_t>(afterFigures),
                       timeByIntent({.log = &m_sessions.log(),
                                     .today = m_care.todayKey(),
                                     .span = m_timeSpan,
                                     .onSpan = [this](TimeSpan span) {
                                       m_timeSpan = span;
                                       invalidate();
                                     }}));
  std::optional<RecordsSummary> current;
  std::optional<RecordsSummary> incoming;
  if (m_records.importing()) {
    current = summarizeRecords(m_timer.stats(), care, m_breed.id(), m_settings.settings(), m_sessions.log());
    incoming = m_records.incomingSummary();
  }
  view.children.push_back(recordsPanel({.importAllowed = importAllowed(),
                                        .current = std::move(current),
                                        .incoming = std::move(incoming),
                                        .line = m_records.line(),
                                        .onExport = [this] { m_records.exportRecords(); },
                                        .onImport = [this] { importRecords(); },
                                        .onReplace = [this] { replaceRecords(); },
                                        .onCancel = [this] { m_records.cancel(); }}));
  return view;
}

bool App::importAllowed() const { return m_timer.phase() == Phase::ready; }

void App::importRecords() {
  if (!importAllowed()) return;
  m_records.chooseFile([this] { flush(); });
}

void App::replaceRecords() {
  if (!importAllowed()) return;
  const Result<StoredEntries, ReplaceProblem> stored = m_records.replace();
  // A refusal is on the records row already; the owners keep what they hold.
  if (!stored) return;
  const DateKey today = m_care.todayKey();
  m_timer.replaceStored(readStoredStats(stored->stats));
  m_care.replaceRecord(stored->care.empty() ? defaultCareRecord(today) : parseCareRecord(stored->care, today));
  m_breed.replaceStored(stored->breed);
  m_settings.replaceStored(stored->settings.value_or(std::string()));
  m_sessions.replaceStored(stored->sessions.value_or(std::string()));
  // Every record was replaced, the unreadable ones with the rest.
  for (const char* key : page_messages::keep_unreadable::kUnreadableKeys) m_unreadable.settle(key);
  m_unreadableLine.clear();
}

std::string App::saveWarning() const {
  if (!m_watchedStore.allStored() && m_watchedStore.refusal() == StoreProblem::full) {
    return "Changes are not being saved: the space for Quillby's records is full.";
  }
  if (m_watchedStore.allStored() && m_writeMarks.failure() == page_messages::write_failure::kDiskFull) {
    return "Changes are not being saved: the disk is full.";
  }
  if (m_watchedStore.allStored() && m_writeMarks.failure() == page_messages::write_failure::kLocked) {
    return "Changes are not being saved: another program is using Quillby's records.";
  }
  return "Changes are not being saved: the records could not be stored.";
}

std::vector<Element> App::desktopRows() const {
  std::vector<Element> rows;
  if (std::optional<Element> autostart = m_autostart.row()) rows.push_back(std::move(*autostart));
  if (std::optional<Element> shortcuts = m_shortcuts.row()) rows.push_back(std::move(*shortcuts));
  return rows;
}

Element App::render() {
  auto tabButton = [this](Tab tab, const char* label) {
    return Element("button")
        .cls(m_tab == tab ? "tab-btn tab-btn-active" : "tab-btn")
        .text(label)
        .onClick([this, tab] { showTab(tab); });
  };

  Element screen = Element("div")
          .cls("crt-screen")
          .child(Element("div")
                     .cls("screen-shade")
                     .attr("aria-hidden", "true")
                     .child(Element("div").cls("shade-top"))
                     .child(Element("div").cls("shade-bottom"))
                     .child(Element("div").cls("shade-left"))
                     .child(Element("div").cls("shade-right")))
          .child(Element("div").cls("scanlines").attr("aria-hidden", "true"))
          .child(Element("div")
                     .cls("vignette")
                     .attr("aria-hidden", "true")
                     .child(Element("div").cls("vignette-top"))
                     .child(Element("div").cls("vignette-bottom"))
                     .child(Element("div").cls("vignette-left"))
                     .child(Element("div").cls("vignette-right")))
          .child(Element("header")
                     .cls("header-row")
                     .child(Element("h1").cls("title").text("QUILLBY"))
                     .child(settingsButton(m_settingsCloses,
                                           [this] {
                                             m_settingsOpen = true;
                                             m_autostart.check();
                                             m_shortcuts.check();
                                             invalidate();
                                           }))
                     .child(Element("button")
                                .cls("mute-btn")
                                .attr("aria-label", "toggle sound")
                                .text(m_muted ? "\u266a off" : "\u266a on")
                                .onClick([this] { toggleMute(); })))
          .child(Element("nav")
                     .cls("view-tabs")
                     .child(tabButton(Tab::timer, "TIMER"))
                     .child(tabButton(Tab::room, "ROOM"))
                     .child(tabButton(Tab::history, "HISTORY")));
  if (!m_watchedStore.allStored() || !m_writeMarks.failure().empty()) {
    // Before the tabs, with a key of its own, so that it comes and goes
    // without the tabs' elements being patched into each other.
    screen.children.push_back(
        Element("div").withKey("save-warning").cls("save-warning").attr("role", "alert").text(saveWarning()));
  }
  for (const UnreadableRecord& record : m_unreadable.records()) {
    const std::string key = record.key;
    screen.children.push_back(unreadableNotice({.record = record,
                                                .onRestore = [this, key] { restoreUnreadable(key); },
                                                .onStartAfresh = [this, key] { startUnreadableAfresh(key); }})
                                  .withKey("unreadable-" + key));
  }
  if (!m_unreadableLine.empty()) {
    screen.children.push_back(
        Element("p").withKey("unreadable-line").cls("unreadable-line").attr("role", "status").text(m_unreadableLine));
  }
  if (const std::string note = clockNote(); !note.empty()) {
    screen.children.push_back(Element("p").withKey("clock-note").cls("clock-note").attr("role", "status").text(note));
  }
  // Under a dialog the screen takes neither the pointer nor the keyboard,
  // and assistive technology leaves it out, as it does a dialog under
  // another.
  const bool quitShown = m_quitAsked;
  const bool settingsShown = m_settingsOpen;
  const bool pickerShown = m_breed.pickerOpen();
  if (pickerShown || settingsShown || quitShown) screen.attrs.emplace_back("inert", "");
  switch (m_tab) {
    case Tab::timer:
      for (auto& item : timerTab()) screen.children.push_back(std::move(item));
      break;
    case Tab::room: screen.children.push_back(roomTab()); break;
    case Tab::history: screen.children.push_back(historyTab()); break;
  }
  Element bezel = Element("div")
                      .cls("crt-bezel")
                      .child(Element("div")
                                 .cls("bezel-shade")
                                 .attr("aria-hidden", "true")
                                 .child(Element("div").cls("bezel-top"))
                                 .child(Element("div").cls("bezel-bottom"))
                                 .child(Element("div").cls("bezel-left"))
                                 .child(Element("div").cls("bezel-right")))
                      .child(Element("div")
                                 .cls("bezel-light")
                                 .attr("aria-hidden", "true")
                                 .child(Element("div").cls("light-top"))
                                 .child(Element("div").cls("light-bottom"))
                                 .child(Element("div").cls("light-left"))
                                 .child(Element("div").cls("light-right")))
                      .child(std::move(screen));
  auto underAnother = [](Element dialog, bool covered) {
    if (covered) dialog.attrs.emplace_back("inert", "");
    return dialog;
  };
  if (pickerShown) {
    bezel.children.push_back(underAnother(catPicker({.selectedId = m_breed.id(),
                                                     .onSelect =
                                                         [this](std::string_view id) {
                                                           if (id != m_breed.id()) settleByChoice(kBreedKey);
                                                           m_breed.choose(id);
                                                         },
                                                     .onClose = [this] { m_breed.closePicker(); }}),
                                          settingsShown || quitShown)
                                 .withKey("picker"));
  }
  if (settingsShown) {
    bezel.children.push_back(underAnother(settingsPanel({.settings = m_settings.settings(),
                                            .onChange = [this](TimerSettings next) { changeSettings(next); },
                                            .onReset = [this] { resetSettings(); },
                                            .onClose = [this] { closeSettings(); },
                                            .onFocusNumber = [this](int index) { m_settingsField = index; },
                                            .canUndoReset = m_beforeReset.has_value(),
                                            .onUndoReset = [this] { undoSettingsReset(); },
                                            .awayUnknown = !m_idleKnown,
                                            .quietUnknown = !m_quietKnown,
                                            .moreRows = desktopRows()}),
                                          quitShown)
                                 .withKey("settings"));
  }
  if (m_quitAsked) {
    bezel.children.push_back(quitDialog({.onKeepFocusing = [this] { answerQuit(false); },
                                         .onQuit = [this] { answerQuit(true); },
                                         .focusUnderWay = m_timer.phase() == Phase::focus,
                                         .unsaved = changesUnsaved() ? saveWarning() : std::string(),
                                         .onExport = [this] { m_records.exportRecords(); }})
                                 .withKey("quit-question"));
  }
  return bezel;
}

}  // namespace quillby::ui
