// The composition root of the page: makes the owners (the records and their
// owners, the save status, the dialogs, the desktop watch, the cat's mood,
// the tabs), wires each owner's changes to one draw at the end of the event,
// composes the screen from their views, and maps keys and the shell's
// commands to the owners' actions.
#pragma once

#include <string_view>
#include <vector>

#include "core/focus_timer.h"
#include "host/host.h"
#include "ui/announcer.h"
#include "ui/cat_mood.h"
#include "ui/desktop_watch.h"
#include "ui/dom_sink.h"
#include "ui/element.h"
#include "ui/event_shell_link.h"
#include "ui/event_timers.h"
#include "ui/intent_field.h"
#include "ui/quit_question.h"
#include "ui/record_owners.h"
#include "ui/renderer.h"
#include "ui/save_status.h"
#include "ui/settings_dialog.h"
#include "ui/shell_status.h"
#include "ui/tabs.h"
#include "ui/unreadable_choices.h"

namespace quillby::ui {

class App {
 public:
  // Draws into the sink's container at once.
  App(Host& host, DomSink& dom);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // A key press on the window, its key value lower-cased, and the physical
  // key's code (KeyboardEvent.code) where the page knows it: the digit row
  // switches tabs by its keys whatever the layout puts on them. Keys typed
  // into a text entry never arrive here.
  void onKey(std::string_view key, std::string_view code = {});

 private:
  void wireOwners();
  std::vector<Subscription> listenToShell();

  // The end of every event, in three steps: the changes go to the store and
  // the shell is handed what it keeps of them; the screen is drawn once if
  // anything on it changed, or else only the components that asked; and the
  // shell hears the status and what to watch.
  void endEvent();
  void storeChanges();
  void draw();
  void reportToShell();
  // Marks the screen for drawing when the event being handled ends.
  void invalidate() { m_renderer.invalidateTree(); }

  // The screen, composed of the owners' views.
  Element render();
  std::vector<Element> notices();
  std::vector<Element> dialogs();
  std::vector<Element> timerTab();
  Element roomTab();
  Element historyTab();
  void syncStages();

  // Start, resume, pause and reset all play the click cue before they act.
  void clickWrapped(void (FocusTimer::*action)());
  void startOrPause();
  // Click-wrapped as START and RESET are, and only where the timer takes
  // them: "+" and the timer tab's "+1" add a minute, the shell up to 60.
  void extendBy(int minutes);
  void skipBreak();
  void showTab(Tab tab);
  void toggleMute();
  // Each spends a treat if there is one, then plays the click cue and
  // raises the pulse.
  void careAction(void (CareModel::*action)());
  void replaceRecords();

  void onFocusComplete(bool isLongBreak);
  void onBreakComplete();
  void onAbandon();

  // The status the shell shows outside the window.
  TimerStatus timerStatus() const;

  Renderer m_renderer;
  // A timer's event, or a message from the shell, ends with endEvent().
  EventTimers m_timers;
  EventShellLink m_shell;
  RecordOwners m_records;
  SaveStatus m_save;
  UnreadableChoices m_unreadable;
  SettingsDialog m_settingsDialog;
  QuitQuestion m_quit;
  DesktopWatch m_desktop;
  StatusReporter m_status;
  Announcer m_announcer;
  CatMood m_cat;
  IntentField m_intent;
  Tabs m_tabs;
  // The shell's commands and its word on the records' files reach the page
  // while these live.
  std::vector<Subscription> m_fromShell;
};

}  // namespace quillby::ui
