/*
 * Tracks unreadable records from discovery to decision and draws the notice for each. found queues
 * a record and asks the shell to keep its text; takeKept files the answer and attaches a backup
 * only if its version of the record passes the checks; settle removes the record. unreadableNotice
 * works from a copy of one record, and its wording and buttons follow from which of keptPath,
 * keptError, answered and backup are set. Records are matched by key, and no key waits twice.
 */
#include "ui/unreadable_records.h"

#include <cmath>
#include <utility>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/page_messages.h"
#include "core/records.h"
#include "core/session_log.h"
#include "core/timer_settings.h"
#include "sprites/breeds.h"
#include "ui/shell_messages.h"
#include "ui/labelled_button.h"

namespace quillby::ui {

namespace {

// Rounds halves up, so 72.5 shows as 73 and 72.4 as 72, without the six decimals std::to_string
// gives a double.
std::string whole(double value) { return std::to_string(static_cast<long long>(std::floor(value + 0.5))); }

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

std::string offerSource(const BackupOffer& offer) {
  return (offer.fromStoreCopy ? "the store copy of " : "the backup of ") + offer.date;
}

// The names start in lower case to fit inside a sentence or a button label; callers capitalise
// them where they open one. An unknown key still gets a usable phrase.
std::string recordName(std::string_view key) {
  if (key == kStatsKey) return "the session counts";
  if (key == kCareKey) return "the cat's care record";
  if (key == kBreedKey) return "the chosen cat";
  if (key == kSettingsKey) return "the settings";
  if (key == kSessionsKey) return "the log of focuses";
  return "a part of the records";
}

// Parses the text with the record's own reader, so the user can compare what a restore would bring
// back. Settings of 25, 5 and 15 minutes read "LENGTHS 25/5/15".
std::string recordFigures(std::string_view key, std::string_view text, const DateKey& today) {
  if (key == kStatsKey) {
    const TimerStats stats = readStoredStats(text).stats;
    return "SESSIONS " + std::to_string(stats.totalSessions) + " \u00b7 STREAK " + std::to_string(stats.streak) +
           " \u00b7 BEST " + std::to_string(stats.best);
  }
  if (key == kCareKey) {
    // As the care record would stand once restored: judged as a start judges.
    const CareRecord care = evaluateAsStart(parseCareRecord(text, today), today).record;
    // Only days with at least one session count: a log with counts 2, 0 and 1 shows DAYS 2.
    int days = 0;
    for (const SessionDay& day : care.sessionLog) days += day.count > 0 ? 1 : 0;
    return "HAPPINESS " + whole(care.happiness) + " \u00b7 HEALTH " + whole(care.health) + " \u00b7 GOAL " +
           whole(care.dailyGoal) + "/day \u00b7 DAYS " + std::to_string(days) + " \u00b7 TREATS " + whole(care.treats);
  }
  if (key == kBreedKey) return "CAT " + std::string(findBreed(text).name);
  if (key == kSettingsKey) {
    const TimerSettings s = readStoredSettings(text).settings;
    return "LENGTHS " + std::to_string(s.focusMinutes) + "/" + std::to_string(s.shortBreakMinutes) + "/" +
           std::to_string(s.longBreakMinutes);
  }
  if (key == kSessionsKey) {
    const SessionLog log = parseSessionLog(text);
    return "FOCUSES " + std::to_string(log.focuses.size()) + " \u00b7 MINUTES " + whole(totalFocusMinutes(log));
  }
  return {};
}

void UnreadableRecords::found(std::string_view key, std::string text) {
  // The first text found for a key stands; a later one is ignored and no second request goes out.
  if (find(key)) return;
  UnreadableRecord record;
  record.key = std::string(key);
  record.text = std::move(text);
  // Queued before the message is sent, so an answer finds its record however soon it comes. The
  // text has been moved by then, which is why the message copies it from the queue.
  m_records.push_back(std::move(record));
  // Where no shell listens, the text stays in the store as it was, and the
  // notice says that no copy is kept yet.
  (void)sendMessage(m_shell, page_messages::keep_unreadable::kMessage,
                    {.key = std::string(key), .text = m_records.back().text});
}

void UnreadableRecords::takeKept(const page_messages::unreadable_kept::Body& kept, const DateKey& today,
                                 bool (*knownBreed)(std::string_view id)) {
  // An answer for a key that is no longer waiting, for instance one settled meanwhile, matches
  // nothing and is dropped.
  for (UnreadableRecord& record : m_records) {
    if (record.key != kept.key) continue;
    // Set before any of the early returns below: a record whose backup is turned down still counts
    // as answered, and the notice can say that none was found.
    record.answered = true;
    record.keptPath = kept.path;
    // A kept path rules out an error, so the notice never has both to report.
    record.keptError = kept.path.empty() ? kept.error : std::string();
    // An earlier offer goes first, so a new answer that fails a check cannot leave the old one
    // standing.
    record.backup.reset();
    // A backup takes precedence: the store copy is used only when the answer has a copy date and
    // no backup date, even if the copy is the newer of the two.
    const bool fromCopy = kept.backupDate.empty() && !kept.copyDate.empty();
    const std::string& date = fromCopy ? kept.copyDate : kept.backupDate;
    if (date.empty() || !parseDateKey(date)) return;
    // The page reads the backup as an import would: only a version that
    // reads whole and holds values the program writes is offered.
    StoredEntries only;
    std::string text;
    if (fromCopy) {
      text = kept.copyText;
    } else {
      // A backup is a whole document and must pass as one before the single entry is taken from
      // it, whereas a store copy already comes as the bare entry text.
      const RecordsCheck check = checkRecordsDocument(kept.backupDocument, EntryReading::asStored);
      if (!check) return;
      if (record.key == kStatsKey) text = check->stats;
      else if (record.key == kCareKey) text = check->care;
      else if (record.key == kBreedKey) text = check->breed;
      else if (record.key == kSettingsKey) text = check->settings.value_or(std::string());
      else if (record.key == kSessionsKey) text = check->sessions.value_or(std::string());
    }
    // Only the field for this record is filled, so the value check below judges this entry and no
    // other.
    if (record.key == kStatsKey) only.stats = text;
    else if (record.key == kCareKey) only.care = text;
    else if (record.key == kBreedKey) only.breed = text;
    else if (record.key == kSettingsKey) only.settings = text;
    else if (record.key == kSessionsKey) only.sessions = text;
    // Also ends here when the backup has no settings or sessions entry, as those were read as
    // empty text.
    if (text.empty() || !entryReadable(record.key, text)) return;
    // A breed is judged by the caller's catalogue alone; the other records go through the value
    // check instead.
    if (record.key == kBreedKey && !knownBreed(text)) return;
    if (record.key != kBreedKey && !checkEntryValues(only, today, knownBreed)) return;
    record.backup = BackupOffer{
        .date = date, .fromStoreCopy = fromCopy, .text = text, .figures = recordFigures(record.key, text, today)};
    return;
  }
}

// Erasing shifts the records behind it, so pointers from find must not be used after this call.
void UnreadableRecords::settle(std::string_view key) {
  std::erase_if(m_records, [key](const UnreadableRecord& r) { return r.key == key; });
}

// The pointer leads into the vector and holds only until found or settle changes it. Null means
// that the key is not waiting.
const UnreadableRecord* UnreadableRecords::find(std::string_view key) const {
  for (const UnreadableRecord& record : m_records) {
    if (record.key == key) return &record;
  }
  return nullptr;
}

Element unreadableNotice(UnreadableNoticeProps props) {
  // Refers into props, which this function owns; moving the two callbacks out further down leaves
  // the record untouched.
  const UnreadableRecord& r = props.record;
  const std::string name = recordName(r.key);
  std::string kept;
  // Three cases: a copy in a file, a copy that failed with a reason, and no word on a copy yet.
  if (!r.keptPath.empty()) {
    kept = "Its text is kept as it was, in the store and in " + r.keptPath + ".";
  } else if (!r.keptError.empty()) {
    kept = "Its text is kept as it was in the store; no copy could be written to a file (" + r.keptError + ").";
  } else {
    kept = "Its text is kept as it was in the store.";
  }
  Element notice = Element("div")
                       .cls("unreadable-notice")
                       .attr("role", "alert")
                       .attr("data-record", r.key)
                       .child(Element("p").cls("unreadable-title").text(capitalised(name) + " could not be read."))
                       .child(Element("p").cls("unreadable-kept").text(kept + " Nothing is written over it until you choose."));
  // Without an offer, the notice says that none exists only after the shell has answered; until
  // then it shows no line on backups at all.
  if (r.backup) {
    notice.children.push_back(Element("p").cls("unreadable-backup").text(
        capitalised(offerSource(*r.backup)) + " holds a readable one: " + r.backup->figures + "."));
  } else if (r.answered) {
    notice.children.push_back(
        Element("p").cls("unreadable-backup").text("No backup or store copy holds a readable one."));
  }
  Element actions = Element("div").cls("unreadable-actions");
  if (r.backup) {
    // Several notices may offer the same date, so the longer label also names the record and the
    // source, as in "restore the settings from the backup of 2026-03-04".
    actions.children.push_back(labelledButton("btn btn-primary unreadable-btn", "RESTORE " + r.backup->date,
                                      "restore " + name + " from " + offerSource(*r.backup),
                                      std::move(props.onRestore)));
  }
  Element afresh = labelledButton("btn btn-ghost unreadable-btn", "START AFRESH", "start " + name + " afresh",
                          std::move(props.onStartAfresh));
  // Starting afresh writes over the stored text, so it waits until a copy is
  // kept in a file.
  if (r.keptPath.empty()) {
    // The presence of the attribute disables the button, so its value can be empty.
    // UnreadableChoices::startAfresh tests the kept path again, as a choice can reach it without
    // this button.
    afresh.attrs.emplace_back("disabled", "");
    afresh.attrs.emplace_back("title", "Waits until the text is kept in a file");
  }
  actions.children.push_back(std::move(afresh));
  notice.children.push_back(std::move(actions));
  return notice;
}

}  // namespace quillby::ui
