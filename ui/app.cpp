#include "ui/app.h"

#include <string>

#include "core/json.h"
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
// How often refused writes are tried again while the store refuses them.
constexpr int kStoreAgainMs = 5000;
constexpr std::string_view kBreedKey = "quillby-breed";
// The link message that hands the shell the day's backup of the records.
constexpr std::string_view kBackupMessage = "records-backup";
// The quit question: the shell asks, the page says it shows it, and says
// "quit" when the window may close.
constexpr const char* kQuitQuestionMessage = "confirm-quit";
constexpr std::string_view kQuitQuestionShownMessage = "quit-question-shown";
constexpr std::string_view kQuitMessage = "quit";
// How a save ended: {"outcome":"saved"|"failed"|"cancelled","path","folder"}.
constexpr const char* kSaveOutcomeMessage = "records-saved";
// The shell sees whether the writes reach the disk: the page writes a mark
// after each change and names it in {"mark"}; the shell says when the
// writes stop reaching the disk, and when the cause is gone:
// {"failing", "cause": "disk-full"|"locked"|"unknown"}.
constexpr std::string_view kWriteMarkKey = "quillby-write-mark";
constexpr std::string_view kRecordsWrittenMessage = "records-written";
constexpr const char* kWriteFailureMessage = "records-write-failure";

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
      m_journal(finishInterruptedReplace(host.store)),
      m_watchedStore(host.store),
      m_settings(m_watchedStore),
      m_timer(m_watchedStore, m_timers, host.clock),
      m_care(m_watchedStore, host.calendar),
      m_stageHost{m_timers, host.clock, host.random, host.motion},
      m_shell(host.shell),
      m_status(host.shell, host.timers, host.clock),
      m_store(m_watchedStore),
      m_files(host.files),
      m_wallClock(host.wallClock),
      m_calendar(host.calendar),
      m_markStore(host.store),
      m_writeMark(static_cast<long long>(host.wallClock.unixMs())) {
  // The breed is stored as its bare id, not as JSON.
  const ItemRead breed = m_store.getItem(kBreedKey);
  m_breedUnread = breed.failed;
  m_breedId = breed.value && !breed.value->empty() ? *breed.value : std::string(kDefaultBreedId);
  m_timer.setCallbacks({
      .onFocusComplete = [this](int, bool isLongBreak) { onFocusComplete(isLongBreak); },
      .onBreakComplete = [this] { onBreakComplete(); },
      .onAbandon = [this] { onAbandon(); },
  });
  m_timer.setSettings(m_settings.settings());
  m_timer.setOnChange([this] { invalidate(); });
  m_settings.setOnChange([this] {
    m_timer.setSettings(m_settings.settings());
    invalidate();
  });
  m_care.setOnChange([this] { invalidate(); });
  m_renderer.setAfterEvent([this] { flush(); });
  listenToShell();
  flush();
  writeBreed();
  // A start that judged missed days, or made the entries of a new profile,
  // has changed them already.
  // The backup waits for the end of the event, so that it holds all of the
  // event's changes: a completed focus writes the counters before the log.
  m_watchedStore.setOnChange([this] { m_backupDue = true; });
  m_watchedStore.setOnRefusal([this] { onStoreRefused(); });
  if (!m_watchedStore.allStored()) onStoreRefused();
  m_backupDue = m_watchedStore.changes() > 0;
  sendBackupIfDue();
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
  for (const char* type :
       {"start", "pause", "reset", "screen-lock", kQuitQuestionMessage, kSaveOutcomeMessage, kWriteFailureMessage})
    m_shell.receive(type, {});
  m_timers.cancel(m_secondEvaluation);
  m_timers.cancel(m_annoyedClear);
  m_timers.cancel(m_storeAgain);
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
  sendBackupIfDue();
  markWrites();
  if (m_dirty) {
    m_dirty = false;
    syncStages();
    m_renderer.render(render());
  } else {
    m_renderer.renderComponents();
  }
  m_status.report(timerStatus());
}

TimerStatus App::timerStatus() const {
  const Phase phase = m_timer.phase();
  return {.phase = phase,
          .secondsLeft = m_timer.secondsLeft(),
          .running = m_timer.isRunning(),
          .phaseSeconds = m_timer.phaseSeconds(),
          .longBreak = phase == Phase::breakTime && m_longBreak};
}

void App::markWrites() {
  if (m_watchedStore.changes() == m_markedChanges && !m_markDue) return;
  m_markDue = false;
  m_markedChanges = m_watchedStore.changes();
  const std::string mark = std::to_string(++m_writeMark);
  json::Value body = json::Value::object();
  body.set("mark", json::Value::string(mark));
  // Without a shell to look for it, the mark is not written.
  if (m_shell.send(kRecordsWrittenMessage, json::stringify(body))) (void)m_markStore.setItem(kWriteMarkKey, mark);
}

void App::markBeforeQuit() {
  // The shell waits for this mark before it ends: every write so far comes
  // before it.
  m_watchedStore.release();
  m_markDue = true;
  markWrites();
}

void App::onWriteFailure(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* failing = message && message->isObject() ? message->find("failing") : nullptr;
  if (!failing || !failing->isBoolean()) return;
  invalidate();
  if (failing->asBoolean()) {
    const json::Value* cause = message->find("cause");
    m_writeFailure = cause && cause->isString() ? cause->asString() : std::string();
    if (m_writeFailure.empty()) m_writeFailure = "unknown";
    return;
  }
  // The storage process dropped the writes it failed, and may hold their
  // texts in memory: every entry is written again.
  m_writeFailure.clear();
  (void)m_watchedStore.writeAllAgain();
  // Texts written again change nothing the page holds, but the shell needs
  // a new mark to look for.
  m_markDue = true;
}

void App::listenToShell() {
  m_shell.receive("start", [this](std::string_view) { onShellCommand(&App::startFromShell); });
  m_shell.receive("pause", [this](std::string_view) { onShellCommand(&App::pauseFromShell); });
  m_shell.receive("reset", [this](std::string_view) { onShellCommand(&App::resetFromShell); });
  m_shell.receive("screen-lock", [this](std::string_view body) {
    onScreenLock(body);
    flush();
  });
  m_shell.receive(kQuitQuestionMessage, [this](std::string_view) { onShellCommand(&App::askToQuit); });
  m_shell.receive(kSaveOutcomeMessage, [this](std::string_view body) {
    onSaveOutcome(body);
    flush();
  });
  m_shell.receive(kWriteFailureMessage, [this](std::string_view body) {
    onWriteFailure(body);
    flush();
  });
}

void App::onScreenLock(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* locked = message && message->isObject() ? message->find("locked") : nullptr;
  if (!locked || !locked->isBoolean()) return;
  m_timer.setScreenLocked(locked->asBoolean());
}

void App::onSaveOutcome(std::string_view body) {
  const std::optional<json::Value> message = json::parse(body);
  if (!message || !message->isObject()) return;
  auto text = [&message](std::string_view name) {
    const json::Value* field = message->find(name);
    return field && field->isString() ? field->asString() : std::string();
  };
  const std::string outcome = text("outcome");
  if (outcome == "saved") {
    m_recordsLine = "Exported to " + text("path") + ".";
  } else if (outcome == "failed") {
    const std::string folder = text("folder");
    m_recordsLine = folder.empty() ? "Not exported: the file could not be written."
                                   : "Not exported: the file could not be written in " + folder + ".";
  } else if (outcome == "cancelled") {
    m_recordsLine.clear();
  } else {
    return;
  }
  invalidate();
}

void App::askToQuit() {
  // A break or a ready timer has nothing to lose.
  if (m_timer.phase() != Phase::focus) {
    m_quitAsked = false;
    markBeforeQuit();
    (void)m_shell.send(kQuitMessage, "{}");
    return;
  }
  m_quitAsked = true;
  invalidate();
  (void)m_shell.send(kQuitQuestionShownMessage, "{}");
}

void App::answerQuit(bool quit) {
  m_quitAsked = false;
  invalidate();
  if (quit) {
    markBeforeQuit();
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

void App::playClickCue() { m_cues.playClick(m_muted); }

void App::onFocusComplete(bool isLongBreak) {
  m_longBreak = isLongBreak;
  m_cues.playFocusComplete(m_muted);
  m_care.recordSessionCompletion(m_timer.focusEndedMsAgo());
  notifyIfAway(m_notifier, focusCompleteNotice(isLongBreak));
}

void App::onBreakComplete() {
  m_cues.playBreakComplete(m_muted);
  notifyIfAway(m_notifier, breakOverNotice());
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

void App::writeBreed() {
  // A stored breed that could not be read is never overwritten with the
  // default; a refused write is ignored and the choice holds in memory.
  if (m_breedUnread) return;
  (void)m_store.setItem(kBreedKey, m_breedId);
}

void App::chooseBreed(std::string_view id) {
  m_pickerOpen = false;
  invalidate();
  if (id == m_breedId) return;
  m_breedId = std::string(id);
  m_breedUnread = false;
  writeBreed();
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
  const std::string& breedId = m_breedId;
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
  invalidate();
}

bool App::settingsKey(std::string_view key) {
  if (!m_settingsOpen) return false;
  if (key == "escape") {
    closeSettings();
    return true;
  }
  if (auto next = stepNumberSetting(m_settings.settings(), m_settingsField, key)) {
    m_settings.change(*next);
    return true;
  }
  return false;
}

void App::onKey(std::string_view key) {
  if (key == "escape" && m_quitAsked) {
    // The question is on top of everything else; Escape keeps the focus.
    answerQuit(false);
  } else if (settingsKey(key)) {
    // Handled by the dialog.
  } else if (key == " ") {
    startOrPause();
  } else if (key == "r") {
    clickWrapped(&FocusTimer::reset);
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
    if (m_pickerOpen) {
      m_pickerOpen = false;
      invalidate();
    }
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
  if (m_timerStage) items.push_back(m_timerStage->mount().withKey("cat-stage"));
  items.push_back(
      Element("button").withKey("change-cat").cls("change-cat-btn").text(changeCatLabel(m_breedId)).onClick([this] {
        m_pickerOpen = true;
        invalidate();
      }));
  items.push_back(
      Element("div").withKey("timer-display").cls("timer-display").text(formatClock(m_timer.secondsLeft())));
  if (m_timer.waitedWhileLocked()) {
    items.push_back(Element("div").withKey("lock-note").cls("lock-note").text("PAUSED WHILE LOCKED"));
  }
  Element fill = Element("div").cls("progress-fill").css("width", cssNumber(progress, "%"));
  if (!m_barGlides) fill.style.emplace_back("transition", "none");
  items.push_back(Element("div").withKey("progress").cls("progress-track").child(std::move(fill)));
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
  items.push_back(Element("div")
                      .withKey("stats")
                      .cls("stats-row")
                      .child(stat("STREAK", std::to_string(m_timer.streak())))
                      .child(stat("BEST", std::to_string(m_timer.best())))
                      .child(stat("TOTAL", std::to_string(m_timer.totalSessions()))));
  items.push_back(Element("div")
                      .withKey("shortcut-hint")
                      .cls("shortcut-hint")
                      .text("SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs"));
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
                      .today = m_care.todayKey()});
  std::optional<RecordsSummary> current;
  std::optional<RecordsSummary> incoming;
  if (m_importing) {
    current = summarizeRecords(m_timer.stats(), care, m_breedId, m_settings.settings());
    incoming = summarizeEntries(*m_importing, m_care.todayKey());
  }
  view.children.push_back(recordsPanel({.importAllowed = importAllowed(),
                                        .current = std::move(current),
                                        .incoming = std::move(incoming),
                                        .line = m_recordsLine,
                                        .onExport = [this] { exportRecords(); },
                                        .onImport = [this] { importRecords(); },
                                        .onReplace = [this] { replaceRecords(); },
                                        .onCancel = [this] { cancelImport(); }}));
  return view;
}

bool App::importAllowed() const { return m_timer.phase() == Phase::ready; }

std::optional<StoredEntries> App::readEntries() {
  StoredEntries entries;
  for (auto [key, text] : {std::pair{kStatsKey, &entries.stats}, std::pair{kCareKey, &entries.care},
                           std::pair{kBreedKey, &entries.breed}}) {
    ItemRead read = m_store.getItem(key);
    if (read.failed) return std::nullopt;
    // No entry is written as the empty text, which reads the same.
    *text = read.value.value_or(std::string());
  }
  // The settings go with the records only once the user has set them.
  const ItemRead settings = m_store.getItem(kSettingsKey);
  if (settings.failed) return std::nullopt;
  if (settings.value && !settings.value->empty()) entries.settings = settings.value;
  return entries;
}

void App::exportRecords() {
  const std::optional<StoredEntries> entries = readEntries();
  if (!entries) {
    m_recordsLine = "Not exported: the stored records could not be read.";
  } else if (!m_files.save(recordsFileName(m_care.todayKey()),
                           writeRecordsDocument(*entries, m_wallClock.unixMs()))) {
    m_recordsLine = "Not exported: the file could not be saved.";
  } else {
    m_recordsLine.clear();
  }
  invalidate();
}

void App::importRecords() {
  if (!importAllowed()) return;
  m_files.choose(kMaxRecordsBytes, [this](ChosenFile file) {
    onFileChosen(std::move(file));
    flush();
  });
}

void App::onFileChosen(ChosenFile file) {
  m_importing.reset();
  invalidate();
  if (file.status == ChosenFile::Status::tooLarge) {
    m_recordsLine = recordsProblemMessage(RecordsProblem::tooLarge, {});
    return;
  }
  if (file.status == ChosenFile::Status::unreadable) {
    m_recordsLine = recordsProblemMessage(RecordsProblem::unreadableFile, {});
    return;
  }
  RecordsCheck check = checkRecordsDocument(file.bytes);
  if (check.entries) check = checkEntryValues(std::move(*check.entries), m_care.todayKey(), &catalogBreed);
  if (!check.entries) {
    m_recordsLine = recordsProblemMessage(check.problem, check.detail);
    return;
  }
  const std::optional<StoredEntries> before = readEntries();
  if (!replaceFits(entryList(*check.entries), before ? entryList(*before) : std::vector<StoredEntry>{})) {
    m_recordsLine = "Not imported: the file's records would fill the space Quillby may store in.";
    return;
  }
  m_importing = std::move(check.entries);
  m_recordsLine.clear();
}

void App::cancelImport() {
  m_importing.reset();
  m_recordsLine.clear();
  invalidate();
}

void App::replaceRecords() {
  if (!m_importing || !importAllowed()) return;
  invalidate();
  const StoredEntries incoming = *m_importing;
  std::vector<StoredEntry> entries = entryList(incoming);
  // A file without settings stands for the defaults, so a settings entry of
  // the user's own gives way to none.
  if (!incoming.settings) {
    const ItemRead stored = m_store.getItem(kSettingsKey);
    if (stored.failed || (stored.value && !stored.value->empty())) entries.push_back({std::string(kSettingsKey), ""});
  }
  const ReplaceOutcome outcome = replaceEntries(m_store, entries);
  if (outcome == ReplaceOutcome::notStored) {
    // A refused import is not written later: only what it put back is.
    m_watchedStore.forgetUnstored(kReplacingKey, replaceJournalText(entries));
    for (const StoredEntry& e : entries) m_watchedStore.forgetUnstored(e.key, e.text);
  }
  if (outcome == ReplaceOutcome::unreadable) {
    m_recordsLine = "Not imported: the stored records could not be read; nothing was changed.";
    return;
  }
  m_importing.reset();
  switch (outcome) {
    case ReplaceOutcome::replaced:
    case ReplaceOutcome::unreadable: break;
    case ReplaceOutcome::notStored:
      m_recordsLine = "Not imported: the records could not be stored; nothing was changed.";
      return;
  }
  const DateKey today = m_care.todayKey();
  m_timer.replaceStored(readStoredStats(incoming.stats));
  m_care.replaceRecord(incoming.care.empty() ? defaultCareRecord(today) : parseCareRecord(incoming.care, today));
  m_breedId = incoming.breed.empty() ? std::string(kDefaultBreedId) : incoming.breed;
  m_breedUnread = false;
  m_settings.replaceStored(incoming.settings.value_or(std::string()));
  m_recordsLine = "Records imported.";
}

void App::sendBackupIfDue() {
  if (!m_backupDue) return;
  m_backupDue = false;
  const DateKey today = toDateKey(m_calendar.today());
  if (today == m_backedUpOn) return;
  const std::optional<StoredEntries> entries = readEntries();
  if (!entries) return;
  json::Value body = json::Value::object();
  body.set("document", json::Value::string(writeRecordsDocument(*entries, m_wallClock.unixMs())));
  // Where no shell listens, the next change tries again.
  if (m_shell.send(kBackupMessage, json::stringify(body))) m_backedUpOn = today;
}

std::string App::saveWarning() const {
  if (!m_watchedStore.allStored() && m_watchedStore.refusal() == StoreRefusal::full) {
    return "Changes are not being saved: the space for Quillby's records is full.";
  }
  if (m_watchedStore.allStored() && m_writeFailure == "disk-full") {
    return "Changes are not being saved: the disk is full.";
  }
  if (m_watchedStore.allStored() && m_writeFailure == "locked") {
    return "Changes are not being saved: another program is using Quillby's records.";
  }
  return "Changes are not being saved: the records could not be stored.";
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
          .child(Element("div").cls("vignette").attr("aria-hidden", "true"))
          .child(Element("header")
                     .cls("header-row")
                     .child(Element("h1").cls("title").text("QUILLBY"))
                     .child(settingsButton(m_settingsCloses,
                                           [this] {
                                             m_settingsOpen = true;
                                             invalidate();
                                           }))
                     .child(Element("button")
                                .cls("mute-btn")
                                .attr("aria-label", "toggle sound")
                                .text(m_muted ? "\u266a off" : "\u266a on")
                                .onClick([this] {
                                  m_muted = !m_muted;
                                  invalidate();
                                })))
          .child(Element("nav")
                     .cls("view-tabs")
                     .child(tabButton(Tab::timer, "TIMER"))
                     .child(tabButton(Tab::room, "ROOM"))
                     .child(tabButton(Tab::history, "HISTORY")));
  if (!m_watchedStore.allStored() || !m_writeFailure.empty()) {
    // Before the tabs, with a key of its own, so that it comes and goes
    // without the tabs' elements being patched into each other.
    screen.children.push_back(
        Element("div").withKey("save-warning").cls("save-warning").attr("role", "alert").text(saveWarning()));
  }
  switch (m_tab) {
    case Tab::timer:
      for (auto& item : timerTab()) screen.children.push_back(std::move(item));
      break;
    case Tab::room: screen.children.push_back(roomTab()); break;
    case Tab::history: screen.children.push_back(historyTab()); break;
  }
  Element bezel = Element("div").cls("crt-bezel").child(std::move(screen));
  if (m_pickerOpen) {
    bezel.children.push_back(catPicker({.selectedId = m_breedId,
                                        .onSelect = [this](std::string_view id) { chooseBreed(id); },
                                        .onClose =
                                            [this] {
                                              m_pickerOpen = false;
                                              invalidate();
                                            }})
                                 .withKey("picker"));
  }
  if (m_settingsOpen) {
    bezel.children.push_back(settingsPanel({.settings = m_settings.settings(),
                                            .onChange = [this](TimerSettings next) { m_settings.change(next); },
                                            .onReset = [this] { m_settings.resetToDefaults(); },
                                            .onClose = [this] { closeSettings(); },
                                            .onFocusNumber = [this](int index) { m_settingsField = index; }})
                                 .withKey("settings"));
  }
  if (m_quitAsked) {
    bezel.children.push_back(quitDialog({.onKeepFocusing = [this] { answerQuit(false); },
                                         .onQuit = [this] { answerQuit(true); }})
                                 .withKey("quit-question"));
  }
  return bezel;
}

}  // namespace quillby::ui
