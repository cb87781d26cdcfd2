#include "core/records_journal.h"

#include <algorithm>
#include <optional>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/json.h"

namespace quillby {

namespace {

constexpr std::string_view kJournalFormat = "quillby-replacing";

std::string journalText(const std::vector<StoredEntry>& entries) {
  json::Value listed = json::Value::object();
  for (const StoredEntry& e : entries) listed.set(e.key, json::Value::string(e.text));
  json::Value journal = json::Value::object();
  journal.set("format", json::Value::string(std::string(kJournalFormat)));
  journal.set("entries", std::move(listed));
  return json::stringify(journal);
}

// Only a journal exactly as this program writes it is ever acted on; the
// keys it names must be entries a records document carries.
std::optional<std::vector<StoredEntry>> readJournal(std::string_view text) {
  const auto journal = json::parse(text);
  if (!journal || !journal->isObject()) return std::nullopt;
  const json::Value* format = journal->find("format");
  if (!format || !format->isString() || format->asString() != kJournalFormat) return std::nullopt;
  const json::Value* listed = journal->find("entries");
  if (!listed || !listed->isObject() || listed->size() == 0) return std::nullopt;
  std::vector<StoredEntry> entries;
  for (std::size_t i = 0; i < listed->size(); ++i) {
    const std::string& key = listed->keyAt(i);
    if (key == kReplacingKey || key.rfind("quillby-", 0) != 0 || !listed->at(i).isString()) return std::nullopt;
    entries.push_back({key, listed->at(i).asString()});
  }
  return entries;
}

}  // namespace

std::string replaceJournalText(const std::vector<StoredEntry>& entries) { return journalText(entries); }

std::size_t storedBytes(std::string_view text) {
  std::size_t units = 0;
  bool latin1 = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    units += b >= 0xF0 ? 2 : 1;        // four bytes make a surrogate pair
    if (b >= 0xC4) latin1 = false;     // past U+00FF
  }
  return latin1 ? units : 2 * units;
}

bool replaceFits(const std::vector<StoredEntry>& incoming, const std::vector<StoredEntry>& before) {
  std::size_t total = storedBytes(kReplacingKey) + storedBytes(journalText(incoming));
  for (const StoredEntry& e : incoming) {
    std::size_t larger = storedBytes(e.text);
    for (const StoredEntry& old : before) {
      if (old.key == e.key) larger = std::max(larger, storedBytes(old.text));
    }
    total += storedBytes(e.key) + larger;
  }
  return total + kStoreHeadroomBytes <= kStoreQuotaBytes;
}

std::vector<StoredEntry> entryList(const StoredEntries& entries) {
  std::vector<StoredEntry> list = {
      {std::string(kStatsKey), entries.stats},
      {std::string(kCareKey), entries.care},
      {std::string(kBreedKey), entries.breed},
  };
  if (entries.settings) list.push_back({std::string(kSettingsKey), *entries.settings});
  return list;
}

Result<void, StoreProblem> replaceEntries(KeyValueStore& store, const std::vector<StoredEntry>& incoming) {
  std::vector<StoredEntry> before;
  for (const StoredEntry& e : incoming) {
    const ItemRead read = store.getItem(e.key);
    if (!read) return Failure{read.error()};
    // No entry is put back as the empty text, which reads the same.
    before.push_back({e.key, read->value_or(std::string())});
  }
  if (auto journal = store.setItem(kReplacingKey, journalText(incoming)); !journal) return journal;
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    auto written = store.setItem(incoming[i].key, incoming[i].text);
    if (written) continue;
    // The entries already replaced get their old texts back. The journal
    // goes only once they have: while it stands, a kill here finishes the
    // import at the next start, which is still all of it.
    bool restored = true;
    for (std::size_t j = 0; j < i; ++j) restored = store.setItem(before[j].key, before[j].text).ok() && restored;
    // A refused emptying leaves the journal standing: the next start
    // finishes the import, which is still all of it.
    if (restored) (void)store.setItem(kReplacingKey, "");
    return written;
  }
  // A refused emptying leaves a journal of texts already in place, which the
  // next start writes again to no effect.
  (void)store.setItem(kReplacingKey, "");
  return {};
}

Result<void, StoreProblem> rewriteEntries(KeyValueStore& store, const std::vector<StoredEntry>& entries) {
  if (entries.empty()) return {};
  if (auto journal = store.setItem(kReplacingKey, journalText(entries)); !journal) return journal;
  for (const StoredEntry& e : entries) {
    if (auto blanked = store.setItem(e.key, ""); !blanked) return blanked;
    if (auto written = store.setItem(e.key, e.text); !written) return written;
  }
  return store.setItem(kReplacingKey, "");
}

bool journalValuesAcceptable(const std::vector<StoredEntry>& entries, const DateKey& today,
                             bool (*knownBreed)(std::string_view id)) {
  StoredEntries checked;
  for (const StoredEntry& e : entries) {
    if (!entryReadable(e.key, e.text)) continue;
    if (e.key == kStatsKey) checked.stats = e.text;
    else if (e.key == kCareKey) checked.care = e.text;
    else if (e.key == kSettingsKey) checked.settings = e.text;
    // A breed the catalogue lacks shows as unreadable, as any such text.
    else if (e.key == kBreedKey && knownBreed(e.text)) checked.breed = e.text;
  }
  return checkEntryValues(std::move(checked), today, knownBreed).ok();
}

Result<JournalFinish, StoreProblem> finishInterruptedReplace(KeyValueStore& store, const JournalCheck& acceptable) {
  const ItemRead read = store.getItem(kReplacingKey);
  if (!read) return Failure{read.error()};
  if (!*read || (*read)->empty()) return JournalFinish::none;
  std::optional<std::vector<StoredEntry>> entries = readJournal(**read);
  if (entries && acceptable && !acceptable(*entries)) entries.reset();
  JournalFinish finish = JournalFinish::completed;
  if (entries) {
    for (const StoredEntry& e : *entries) {
      if (auto written = store.setItem(e.key, e.text); !written) return Failure{written.error()};
    }
  } else {
    // The journal is written before any entry, so one that cannot be read
    // never stood for entries already changed.
    finish = JournalFinish::discarded;
  }
  if (auto emptied = store.setItem(kReplacingKey, ""); !emptied) return Failure{emptied.error()};
  return finish;
}

}  // namespace quillby
