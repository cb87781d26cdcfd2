/*
 * Makes folders and puts bytes on disk for the records' writers, passing failures up as errno
 * numbers that fileFailure turns into text; writeSyncAndClose chains writeAll, fsync and close,
 * stopping at the first that fails.
 */
#include "shell/records/disk_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quillby {

Failure<std::string> fileFailure(const std::string& what, const std::string& path, int error) {
  return Failure{what + " " + path + ": " + std::strerror(error)};
}

Result<void, int> makePrivateFolder(const std::string& path) {
  // Starting at 1 keeps a leading slash from giving an empty name: "/a/b" makes "/a", then "/a/b".
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Failure{errno};
  }
  struct stat info {};
  // Something else in the folder's place leaves errno at EEXIST, from the
  // mkdir above: what is said is that something is there.
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Failure{errno ? errno : ENOTDIR};
  return {};
}

Result<void, int> writeAll(int fd, std::string_view bytes, std::size_t chunkBytes,
                           const std::function<void()>& afterChunk) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), chunkBytes));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Failure{errno};
    // A write may take fewer bytes than asked, so only those it took are dropped and the rest goes
    // round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (afterChunk) afterChunk();
  }
  return {};
}

Result<void, int> writeSyncAndClose(UniqueFd& file, std::string_view bytes, std::size_t chunkBytes,
                                    const std::function<void()>& afterChunk) {
  if (auto written = writeAll(file.get(), bytes, chunkBytes, afterChunk); !written) return written;
  // A failure here leaves the file open in the caller's UniqueFd.
  if (::fsync(file.get()) != 0) return Failure{errno};
  // Closing can still report a write error, so its result counts.
  if (file.close() != 0) return Failure{errno};
  return {};
}

}  // namespace quillby
