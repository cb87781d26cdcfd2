// The top-level screen controller: wires the owners of the records (the
// countdown, the care record, the settings, the breed, the records' export
// and import) to the screen, keeps the screen's own state, draws the whole
// screen and handles clicks and keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/page_messages.h"
#include "core/records.h"
#include "core/records_journal.h"
#include "core/records_transfer.h"
#include "core/session_log.h"
#include "core/timer_settings.h"
#include "host/host.h"
#include "sound/sound_cues.h"
#include "ui/autostart_option.h"
#include "ui/shortcuts_option.h"
#include "ui/breed_choice.h"
#include "ui/cat_stage.h"
#include "ui/dom_sink.h"
#include "ui/element.h"
#include "ui/event_timers.h"
#include "ui/renderer.h"
#include "ui/shell_status.h"
#include "ui/time_by_intent.h"
#include "ui/unreadable_records.h"
#include "ui/watched_store.h"
#include "ui/write_marks.h"

namespace quillby::ui {

enum class Tab { timer, room, history };

class App {
 public:
  // Draws into the sink's container at once.
  App(Host& host, DomSink& dom);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // A key press on the window, its key value lower-cased, and the physical
  // key's code (KeyboardEvent.code) where the page knows it: the digit row
  // switches tabs by its keys whatever the layout puts on them. Keys typed
  // into a text entry never arrive here.
  void onKey(std::string_view key, std::string_view code = {});

 private:
  Element render();
  std::vector<Element> timerTab();
  // The intent field with the last intents to pick again, at READY.
  Element intentRow();
  // Up or down through the last intents, from the one in the field.
  void stepIntent(int step);
  // Takes the field's intent for a focus that has just begun.
  void notePhase();
  // Marks the screen for drawing when the event being handled ends.
  void invalidate() { m_dirty = true; }
  // The end of every event: draws the screen once if anything changed, or
  // else only the components that asked for it.
  void flush();
  // Start, resume, pause and reset all play the click cue before they act.
  void clickWrapped(void (FocusTimer::*action)());
  void startOrPause();
  void showTab(Tab tab);
  void playClickCue();
  void toggleMute();
  void onFocusComplete(bool isLongBreak);
  void onBreakComplete();
  void onAbandon();
  // The cat state the screen shows, from the annoyed flag and the countdown.
  std::string catState() const;
  // Creates, updates or drops the timer tab's and the room's cat stages for
  // the tab shown.
  void syncStages();
  // The SETTINGS dialog: opened by the header's gear; the keys that step the
  // focused number setting while it is open.
  void closeSettings();
  // SETTINGS' rows for the desktop around the window.
  std::vector<Element> desktopRows() const;
  void changeSettings(TimerSettings next);
  void resetSettings();
  void undoSettingsReset();
  bool settingsKey(std::string_view key);
  // The shell's word on the screen lock.
  void onScreenLock(std::string_view body);
  // The shell's word on the user's absence, and whether it can tell; and
  // what the page asks it to watch, sent when that changes.
  void onAway(std::string_view body);
  void onIdleSource(std::string_view body);
  void askForAwayWatch();
  // The desktop kept quiet while a focus runs, as the shell is told.
  void askForQuiet();

  // The ROOM and HISTORY tabs, and the room's care actions: each spends a
  // treat if there is one, then plays the click cue and raises the pulse.
  Element roomTab();
  Element historyTab();
  void careAction(void (CareModel::*action)());

  // The status the shell shows outside the window, and the shell's menu
  // commands, which act as the keys do.
  TimerStatus timerStatus() const;
  void listenToShell();
  void onShellCommand(void (App::*command)());
  void startFromShell();
  void pauseFromShell();
  void resetFromShell();
  void toggleFromShell();
  void skipBreakFromShell();
  void extendFromShell(std::string_view body);
  // Click-wrapped as START and RESET are, and only where the timer takes
  // them: "+" and the timer tab's "+1" add a minute, the shell up to 60.
  void extendBy(int minutes);
  void skipBreak();
  // The shell asks before a close: during a focus the page shows the
  // question and says so; otherwise it answers "quit" at once.
  void askToQuit();
  // Whether the store refuses changes, or the shell saw them not reach the
  // disk.
  bool changesUnsaved() const;
  // Hands the shell the records while changes are not saved, and the empty
  // text once they are.
  void sendUnsavedRecords();
  void answerQuit(bool quit);

  // IMPORT and the import's REPLACE on the HISTORY tab. An import waits
  // while the countdown is on, so that the records under a focus or break
  // are never swapped for others.
  bool importAllowed() const;
  void importRecords();
  void replaceRecords();
  // The records whose stored text could not be read: each waits for the
  // user's word, restored from a backup or started afresh.
  void noteUnreadableEntries();
  void restoreUnreadable(const std::string& key);
  void startUnreadableAfresh(const std::string& key);
  // A choice of the user's own for a record that could not be read (a cat,
  // a setting) starts it afresh once its text is kept; until then the
  // choice holds in memory only.
  void settleByChoice(std::string_view key);
  // The owner of the entry takes over a text just stored in its place.
  void takeOverEntry(std::string_view key, const std::string& text);
  // Why the cat's days were not judged at this start; empty when they were.
  std::string clockNote() const;
  // A refused write is shown on screen and tried again until it is stored.
  void onStoreRefused();
  // Why changes are not being saved, for the line that says so.
  std::string saveWarning() const;

  Renderer m_renderer;
  SoundCues m_cues;
  Notifier& m_notifier;
  EventTimers m_timers;
  // A REPLACE cut short by a kill is finished before any owner reads its
  // entry. Nothing on screen depends on the outcome: a journal kept is tried
  // again at the next start.
  Result<JournalFinish, StoreProblem> m_journal;
  // Declared before the owners that write through it.
  WatchedStore m_watchedStore;
  SettingsModel m_settings;
  FocusTimer m_timer;
  CareModel m_care;
  SessionLogModel m_sessions;
  BreedChoice m_breed;
  UnreadableRecords m_unreadable;
  // What became of the latest choice on an unreadable record.
  std::string m_unreadableLine;
  // EXPORT, IMPORT and the daily backup. The first change of a stored entry
  // each day hands the shell a backup of the records, once the event that
  // changed them has been handled.
  RecordsTransfer m_records;
  TimerId m_secondEvaluation = kNoTimer;
  bool m_dirty = true;
  bool m_muted = false;
  Tab m_tab = Tab::timer;
  bool m_longBreak = false;
  int m_pulse = 0;
  // The progress bar's last width, and whether it glided there.
  std::optional<double> m_barShown;
  bool m_barGlides = false;
  bool m_annoyed = false;
  TimerId m_annoyedClear = kNoTimer;
  CatStageHost m_stageHost;
  std::unique_ptr<CatStage> m_timerStage;
  std::unique_ptr<CatStage> m_roomStage;
  ShellLink& m_shell;
  StatusReporter m_status;
  AutostartOption m_autostart;
  ShortcutsOption m_shortcuts;
  bool m_settingsOpen = false;
  // The number setting that has keyboard focus in the dialog, or -1.
  int m_settingsField = -1;
  // Raised at each close of the dialog, which hands the keyboard back to
  // the gear.
  int m_settingsCloses = 0;
  bool m_quitAsked = false;
  // The intent field at READY as typed, and the intent of the focus under
  // way, taken from the field as the focus began.
  std::string m_intent;
  std::string m_focusIntent;
  Phase m_shownPhase = Phase::ready;
  // The span HISTORY sums the focus time by intent over.
  TimeSpan m_timeSpan = TimeSpan::thisWeek;
  // The records last handed to the shell as not saved.
  std::string m_unsavedSent;
  // The settings as they were before RESET TO DEFAULTS, while the dialog
  // can still undo it.
  std::optional<TimerSettings> m_beforeReset;
  TimerId m_storeAgain = kNoTimer;
  // Whether the writes reach the disk, as the shell sees it.
  WriteMarks m_writeMarks;
  // What the shell was last asked to watch. The first word goes out even
  // with the option off, since a page loaded again may follow one that had
  // it on.
  std::optional<page_messages::away_watch::Body> m_awayWatchSent;
  // False once the shell has found nothing that tells the idle time.
  bool m_idleKnown = true;
  std::optional<bool> m_quietSent;
  bool m_quietKnown = true;
  // The shell's messages reach the page while these live.
  std::vector<Subscription> m_fromShell;
};

}  // namespace quillby::ui
