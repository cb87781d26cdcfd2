// Whether the write journal (-wal) and its index (-shm) beside the page's
// store belong to that store. SQLite applies any valid journal it finds
// beside a database, so one left from another store, or a newer one left
// beside an older copy put back, would replace the records it is opened
// with.
#pragma once

#include <optional>
#include <string>

namespace quillby {

// Why the journal beside `storePath` is not the store's own, or nothing when
// it is, when there is none, or when SQLite would ignore it. Reads the files
// only, before SQLite may touch them.
std::optional<std::string> foreignJournal(const std::string& storePath);

}  // namespace quillby
