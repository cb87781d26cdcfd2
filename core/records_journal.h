// Replacing several stored entries all or nothing, across a hard kill: the
// incoming entries are first written whole under one journal entry, then
// each in its place, then the journal is emptied. A start that finds a
// journal writes its entries again before anything reads them.
//
// This rests on the store putting writes on disk in the order they were
// made, which WebKit's local storage does: one SQLite connection takes them
// in order, in transactions that commit at most half a second apart, so
// after a kill the disk holds every write up to some point and none after.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/records.h"
#include "host/key_value_store.h"

namespace quillby {

inline constexpr std::string_view kReplacingKey = "quillby-replacing";

// One stored entry: its key and its text exactly as stored.
struct StoredEntry {
  std::string key;
  std::string text;

  friend bool operator==(const StoredEntry&, const StoredEntry&) = default;
};

// The entries a records document carries, in the order they are written.
std::vector<StoredEntry> entryList(const StoredEntries& entries);

// The journal's text for these entries, as replaceEntries writes it.
std::string replaceJournalText(const std::vector<StoredEntry>& entries);

// WebKit's room for one origin's local storage, counted as WebKit counts:
// a text of Latin-1 characters takes a byte a character, any other text two
// bytes a UTF-16 unit.
inline constexpr std::size_t kStoreQuotaBytes = 5 * 1024 * 1024;
// Room left free after an import, for the records to grow into.
inline constexpr std::size_t kStoreHeadroomBytes = 512 * 1024;

// What a key or a text takes of the quota.
std::size_t storedBytes(std::string_view text);

// Whether replacing `before` by `incoming` stays clear of the quota at its
// fullest: with the journal written and each entry the larger of its old
// and its new text.
bool replaceFits(const std::vector<StoredEntry>& incoming, const std::vector<StoredEntry>& before);

// Fails unreadable where a stored entry could not be read, so that it could
// not be put back on a refusal: nothing was written. Fails with the store's
// refusal where it refused a write: the entries are as they were.
Result<void, StoreProblem> replaceEntries(KeyValueStore& store, const std::vector<StoredEntry>& incoming);

// Writes entries that may already hold their texts again, all or nothing,
// so that each reaches the disk: a store that skips a write of the text an
// entry holds (WebKit's, whose copy in memory may hold texts its disk never
// got) still writes an entry blanked first. The journal holds every text
// from before the first blank until the last is back. Fails with the store's
// refusal; a journal left standing is finished at the next start.
Result<void, StoreProblem> rewriteEntries(KeyValueStore& store, const std::vector<StoredEntry>& entries);

// What the start found of a journal.
enum class JournalFinish {
  // No journal, or an empty one.
  none,
  // A replace cut short was finished.
  completed,
  // A journal that was not one this program writes was emptied; the entries
  // were left as they were.
  discarded,
};

// Whether a journal's entries may be written: a journal holds an import's
// entries, so it passes the import's value checks first.
using JournalCheck = std::function<bool(const std::vector<StoredEntry>&)>;

// The import's value checks on a journal's entries, in place of a file's. An
// entry whose text does not read as its record at all is let through as it
// is: a rewrite of the store's own texts carries such a text, which then
// shows as unreadable rather than being lost. Keys that are not records are
// not looked at.
bool journalValuesAcceptable(const std::vector<StoredEntry>& entries, const DateKey& today,
                             bool (*knownBreed)(std::string_view id));

// Runs at start, before any owner reads its entry. A journal whose entries
// fail `acceptable` is emptied like one that is not this program's, the
// entries left as they were. Fails where the journal could not be read or a
// write was refused; the journal is then kept for the next start.
Result<JournalFinish, StoreProblem> finishInterruptedReplace(KeyValueStore& store,
                                                            const JournalCheck& acceptable = {});

}  // namespace quillby
