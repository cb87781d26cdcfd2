// The stored records that could not be read: each is kept whole, in the
// store as it was and in a file the shell writes, and waits for the user's
// word. The notice says which record it is, where its text is kept, and
// offers the newest backup or store copy that holds a readable one, with its
// date and figures, or to start the record afresh.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_key.h"
#include "core/page_messages.h"
#include "host/shell_link.h"
#include "ui/element.h"

namespace quillby::ui {

// A readable version of the record in a backup, or in a start copy of the
// store.
struct BackupOffer {
  DateKey date;
  bool fromStoreCopy = false;
  // The entry's text there.
  std::string text;
  // What the record holds there, as the notice shows it.
  std::string figures;
};

struct UnreadableRecord {
  std::string key;
  // The stored text, whole.
  std::string text;
  // Where the shell kept a copy; empty until it says.
  std::string keptPath;
  // Why no copy could be kept, where the shell says so.
  std::string keptError;
  // Whether the shell has answered; without a shell it never does.
  bool answered = false;
  std::optional<BackupOffer> backup;
};

// Where the offer comes from, as the notice names it: "the backup of
// 2026-03-04", "the store copy of 2026-03-04".
std::string offerSource(const BackupOffer& offer);

// The record as the user knows it: "the cat's care record".
std::string recordName(std::string_view key);

// What a readable entry holds, as the notice shows it: the counts, the
// cat's figures, the breed or the lengths; empty where it reads as nothing.
std::string recordFigures(std::string_view key, std::string_view text, const DateKey& today);

class UnreadableRecords {
 public:
  explicit UnreadableRecords(ShellLink& shell) : m_shell(shell) {}

  // A record whose stored text could not be read: the shell is asked to keep
  // it in a file and to look for a backup that holds a readable one.
  void found(std::string_view key, std::string text);
  // The shell's answer, with the date that judges a backup's care record.
  // `knownBreed` decides whether a backup's breed reads.
  void takeKept(const page_messages::unreadable_kept::Body& kept, const DateKey& today,
                bool (*knownBreed)(std::string_view id));
  // The user decided: the record is no longer waiting.
  void settle(std::string_view key);

  const std::vector<UnreadableRecord>& records() const { return m_records; }
  const UnreadableRecord* find(std::string_view key) const;

 private:
  ShellLink& m_shell;
  std::vector<UnreadableRecord> m_records;
};

struct UnreadableNoticeProps {
  UnreadableRecord record;
  std::function<void()> onRestore;
  std::function<void()> onStartAfresh;
};

Element unreadableNotice(UnreadableNoticeProps props);

}  // namespace quillby::ui
