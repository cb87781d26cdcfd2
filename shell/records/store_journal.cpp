// Reads the headers of the store, its write journal and the journal's index
// as SQLite lays them out, and compares what each says of the others.
#include "shell/records/store_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "shell/base/unique_fd.h"

namespace quillby {

namespace {

constexpr std::size_t kDatabaseHeaderBytes = 100;
constexpr std::size_t kJournalHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
// Two copies of the index header, then the checkpoint's own.
constexpr std::size_t kIndexHeaderBytes = 48;
constexpr std::size_t kIndexBytesRead = 136;
constexpr std::size_t kBackfillOffset = 96;
constexpr std::size_t kBackfillAttemptedOffset = 128;
constexpr std::uint32_t kJournalMagic = 0x377f0682;
constexpr std::uint32_t kJournalVersion = 3007000;

std::uint32_t bigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t littleEndian32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

std::uint32_t native32(const unsigned char* p) {
  std::uint32_t value = 0;
  std::memcpy(&value, p, sizeof value);
  return value;
}

std::optional<std::vector<unsigned char>> readFile(const std::string& path, std::size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) return std::nullopt;
  std::vector<unsigned char> bytes;
  unsigned char chunk[64 * 1024];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

// SQLite's running checksum over pairs of 32-bit words, in the byte order
// the journal's magic number names.
struct Checksum {
  std::uint32_t s1 = 0;
  std::uint32_t s2 = 0;
  void add(const unsigned char* data, std::size_t bytes, bool bigEndianWords) {
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
      const std::uint32_t a = bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i);
      const std::uint32_t b = bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
      s1 += a + s2;
      s2 += b + s1;
    }
  }
};

std::uint32_t pageSizeOf(std::uint32_t stored) { return stored == 1 ? 65536 : stored; }

// The frames SQLite would take from the journal: those up to its last
// commit whose salts and running checksum hold.
struct Journal {
  std::uint32_t pageSize = 0;
  const unsigned char* salts = nullptr;
  // For each page, the frame numbers (from 1) that hold it, in order.
  std::map<std::uint32_t, std::vector<std::uint32_t>> framesOfPage;
  std::uint32_t committedFrames = 0;
};

std::optional<Journal> readJournal(const std::vector<unsigned char>& wal) {
  if (wal.size() < kJournalHeaderBytes) return std::nullopt;
  const std::uint32_t magic = bigEndian32(wal.data());
  if ((magic & 0xfffffffe) != kJournalMagic || bigEndian32(wal.data() + 4) != kJournalVersion) return std::nullopt;
  const bool bigEndianWords = (magic & 1) != 0;
  Journal journal;
  journal.pageSize = bigEndian32(wal.data() + 8);
  if (journal.pageSize < 512 || journal.pageSize > 65536 || (journal.pageSize & (journal.pageSize - 1)) != 0) {
    return std::nullopt;
  }
  Checksum sum;
  sum.add(wal.data(), 24, bigEndianWords);
  if (sum.s1 != bigEndian32(wal.data() + 24) || sum.s2 != bigEndian32(wal.data() + 28)) return std::nullopt;
  journal.salts = wal.data() + 16;
  std::map<std::uint32_t, std::vector<std::uint32_t>> seen;
  const std::size_t frameBytes = kFrameHeaderBytes + journal.pageSize;
  std::uint32_t frame = 0;
  for (std::size_t at = kJournalHeaderBytes; at + frameBytes <= wal.size(); at += frameBytes) {
    const unsigned char* header = wal.data() + at;
    if (std::memcmp(header + 8, journal.salts, 8) != 0) break;
    sum.add(header, 8, bigEndianWords);
    sum.add(header + kFrameHeaderBytes, journal.pageSize, bigEndianWords);
    if (sum.s1 != bigEndian32(header + 16) || sum.s2 != bigEndian32(header + 20)) break;
    ++frame;
    seen[bigEndian32(header)].push_back(frame);
    if (bigEndian32(header + 4) != 0) {
      journal.committedFrames = frame;
      for (auto& [page, frames] : seen) {
        auto& kept = journal.framesOfPage[page];
        kept.insert(kept.end(), frames.begin(), frames.end());
      }
      seen.clear();
    }
  }
  return journal;
}

// What the journal's index says of the journal, where its header is whole.
struct JournalIndex {
  std::uint32_t pageSize = 0;
  const unsigned char* salts = nullptr;
  std::uint32_t backfilled = 0;
  // The frames the last copy into the store set out to copy, finished or not.
  std::uint32_t attempted = 0;
};

std::optional<JournalIndex> readIndex(const std::vector<unsigned char>& shm) {
  if (shm.size() < kIndexBytesRead) return std::nullopt;
  if (std::memcmp(shm.data(), shm.data() + kIndexHeaderBytes, kIndexHeaderBytes) != 0) return std::nullopt;
  if (native32(shm.data()) != kJournalVersion || shm[12] != 1) return std::nullopt;
  std::uint16_t size = 0;
  std::memcpy(&size, shm.data() + 14, sizeof size);
  return JournalIndex{(size & 0xff00u) | ((size & 1u) << 16), shm.data() + 32, native32(shm.data() + kBackfillOffset),
                      native32(shm.data() + kBackfillAttemptedOffset)};
}

// Whether a copy of the journal into the store that SQLite began, and did
// not finish, wrote the store: it copies the pages in order, so the first of
// them reads there as in the last frame it took of that page.
bool begunCopyWroteStore(const Journal& journal, const std::vector<unsigned char>& wal,
                         const std::vector<unsigned char>& store, std::uint32_t attempted) {
  for (const auto& [page, frames] : journal.framesOfPage) {
    auto copied = std::upper_bound(frames.begin(), frames.end(), attempted);
    if (page == 0 || copied == frames.begin()) continue;
    const std::uint32_t frame = *--copied;
    const std::size_t offset = static_cast<std::size_t>(page - 1) * journal.pageSize;
    if (offset + journal.pageSize > store.size()) return false;
    const unsigned char* framePage =
        wal.data() + kJournalHeaderBytes + (frame - 1) * (kFrameHeaderBytes + journal.pageSize) + kFrameHeaderBytes;
    return std::memcmp(store.data() + offset, framePage, journal.pageSize) == 0;
  }
  return false;
}

}  // namespace

std::optional<std::string> foreignJournal(const std::string& storePath) {
  const std::string walPath = storePath + "-wal";
  struct stat walInfo {};
  if (::lstat(walPath.c_str(), &walInfo) != 0) return std::nullopt;
  if (!S_ISREG(walInfo.st_mode)) return "the journal " + walPath + " is not a file";
  const auto wal = readFile(walPath, static_cast<std::size_t>(walInfo.st_size));
  if (!wal) return std::nullopt;
  const std::optional<Journal> journal = readJournal(*wal);
  // A journal SQLite cannot read, or one without a finished write, is
  // dropped by SQLite and changes nothing.
  if (!journal || journal->committedFrames == 0) return std::nullopt;

  struct stat storeInfo {};
  if (::stat(storePath.c_str(), &storeInfo) != 0) return std::nullopt;
  const auto store = readFile(storePath, static_cast<std::size_t>(storeInfo.st_size));
  if (!store) return std::nullopt;
  // A store in WAL mode has its header on disk from its first moment, so a
  // journal beside one without it was written for another file.
  if (store->size() < kDatabaseHeaderBytes) return "the journal " + walPath + " belongs to no store: the store is empty";
  const std::uint32_t storePageSize = pageSizeOf((std::uint32_t{(*store)[16]} << 8) | (*store)[17]);
  if (storePageSize != journal->pageSize) {
    return "the journal " + walPath + " is of pages of " + std::to_string(journal->pageSize) + " bytes, the store of " +
           std::to_string(storePageSize);
  }

  // SQLite counts the writes of page 1 in the store's header; a journal of
  // this store holds that page at the store's count or later.
  if (const auto pageOne = journal->framesOfPage.find(1); pageOne != journal->framesOfPage.end()) {
    const unsigned char* framePage = wal->data() + kJournalHeaderBytes +
                                     (pageOne->second.back() - 1) * (kFrameHeaderBytes + journal->pageSize) +
                                     kFrameHeaderBytes;
    if (bigEndian32(framePage + 24) < bigEndian32(store->data() + 24)) {
      return "the journal " + walPath + " holds an older state of the store than the store itself";
    }
  }

  const auto shm = readFile(storePath + "-shm", kIndexBytesRead);
  const std::optional<JournalIndex> index = shm ? readIndex(*shm) : std::nullopt;
  // An index for another journal says nothing of this one: SQLite builds it
  // again from the journal.
  if (!index || index->pageSize != journal->pageSize || std::memcmp(index->salts, journal->salts, 8) != 0) {
    return std::nullopt;
  }
  // Pages whose last frame was already copied into the store must read
  // there as in that frame; where the store was put back from a copy, or
  // the journal is another store's, they do not.
  const std::uint32_t backfilled = std::min(index->backfilled, journal->committedFrames);
  for (const auto& [page, frames] : journal->framesOfPage) {
    const std::uint32_t last = frames.back();
    if (last > backfilled || page == 0) continue;
    const std::size_t offset = static_cast<std::size_t>(page - 1) * journal->pageSize;
    if (offset + journal->pageSize > store->size()) continue;
    const unsigned char* framePage =
        wal->data() + kJournalHeaderBytes + (last - 1) * (kFrameHeaderBytes + journal->pageSize) + kFrameHeaderBytes;
    if (std::memcmp(store->data() + offset, framePage, journal->pageSize) != 0) {
      return "page " + std::to_string(page) + " of the store is not what the journal " + walPath + " copied into it";
    }
  }
  // Until a journal's first frames are copied, SQLite writes nothing to the
  // store: a store written after its journal began was put there since.
  // Unless a copy began and stopped short, as when the disk filled up while
  // the store grew: it wrote the store without counting a frame as copied.
  const std::uint32_t attempted = std::min(index->attempted, journal->committedFrames);
  if (backfilled == 0 && (storeInfo.st_mtim.tv_sec > walInfo.st_mtim.tv_sec + 1) &&
      !(attempted > 0 && begunCopyWroteStore(*journal, *wal, *store, attempted))) {
    return "the store " + storePath + " is newer than the journal beside it, of which nothing was copied into it";
  }
  return std::nullopt;
}

}  // namespace quillby
