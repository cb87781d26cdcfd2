// Files from the output folder, with every path checked before it is opened.
#include "shell/ui-bundle/dist_directory_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillby {

namespace {

constexpr std::size_t kMaxPathLength = 1024;
// 64 MiB, compared with the size fstat reports before the buffer is allocated.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// The list leaves out "%", the backslash and the zero byte; a zero byte would end the string early
// at c_str() and open a different file from the one checked.
bool isSafeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '+' || c == '@' || c == '=' || c == ',';
}

// Closes a file descriptor on every way out of a scope.
class FileDescriptor {
 public:
  // Takes ownership of the descriptor. The negative result of a failed open is accepted too, and
  // the destructor then closes nothing.
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  // A copy would close the same number twice, and by then it could belong to another file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  int get() const { return m_fd; }

 private:
  int m_fd;
};

}  // namespace

bool isSafeResourcePath(std::string_view path) {
  if (path.size() < 2 || path.size() > kMaxPathLength || path.front() != '/') {
    return false;
  }
  std::string_view rest = path.substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // An empty segment comes from a doubled or a trailing slash, so "/a//b" and "/a/" are both
    // refused.
    if (segment.empty() || segment == "." || segment == "..") {
      return false;
    }
    for (const char c : segment) {
      if (!isSafeCharacter(c)) {
        return false;
      }
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    rest = rest.substr(slash + 1);
  }
}

DistDirectorySource::DistDirectorySource(std::string root) : m_root(std::move(root)) {}

std::optional<Bytes> DistDirectorySource::getResource(std::string_view path) const {
  if (!isSafeResourcePath(path)) {
    return std::nullopt;
  }
  // The checked path begins with "/", so the root is joined to it without a separator.
  const std::string fullPath = m_root + std::string(path);
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link. The type and size
  // are then taken from the open descriptor, so they describe the very file that is read even if
  // the name is replaced meanwhile.
  const FileDescriptor file(::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
    return std::nullopt;
  }
  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // One read may return less than was asked for, so the loop goes on until the size seen by fstat
  // is reached. A signal merely repeats the call, and a file that has shrunk ends early with the
  // bytes it still has.
  while (done < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      bytes.resize(done);
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace quillby
