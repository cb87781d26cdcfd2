// The one owner of a file descriptor in the shell: closed exactly once, when
// the owner goes away or when the caller wants to see close's own result.
#pragma once

#include <unistd.h>

#include <utility>

namespace quillby {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes over a descriptor the caller owns; a negative one holds nothing.
  explicit UniqueFd(int fd) : m_fd(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      // Nobody waits for this close's result: the descriptor is replaced.
      (void)close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  // A close that fails here has nobody to tell; a caller for whom it
  // matters (a file written to keep) closes it itself first.
  ~UniqueFd() { (void)close(); }

  int get() const { return m_fd; }
  bool ok() const { return m_fd >= 0; }

  // Hands the descriptor to a new owner (fdopendir, say) and holds nothing.
  int release() { return std::exchange(m_fd, -1); }

  // Closes now and gives close's result: 0, or -1 with errno set.
  int close() {
    if (m_fd < 0) return 0;
    return ::close(std::exchange(m_fd, -1));
  }

 private:
  int m_fd = -1;
};

}  // namespace quillby
