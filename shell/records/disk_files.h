// Small file-system steps that the records' writers share: a private folder
// made with its parents, and a whole write put on disk.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/base/unique_fd.h"

namespace quillby {

// What failed, on which path, with the system's reason.
Failure<std::string> fileFailure(const std::string& what, const std::string& path, int error = errno);

// Makes the folder and its parents, each for this user only; fails with the
// system's errno (EEXIST where something else stands in its place).
Result<void, int> makePrivateFolder(const std::string& path);

// Writes all of `bytes` in chunks of at most `chunkBytes`, calling
// `afterChunk` (where given) after each; fails with the system's errno.
Result<void, int> writeAll(int fd, std::string_view bytes, std::size_t chunkBytes = 64 * 1024,
                           const std::function<void()>& afterChunk = {});

// Writes the whole of `bytes`, puts it on disk and closes the file.
Result<void, int> writeSyncAndClose(UniqueFd& file, std::string_view bytes, std::size_t chunkBytes = 64 * 1024,
                                    const std::function<void()>& afterChunk = {});

}  // namespace quillby
