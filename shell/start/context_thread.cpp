// Thread creation through pthreads, which is what lets the stack size be set.
#include "shell/start/context_thread.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace quillby {

namespace {

struct ThreadStart {
  const char* name;
  std::function<void()> work;
};

void* threadMain(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  // Linux limits thread names to 15 characters; a longer one is left out.
  pthread_setname_np(pthread_self(), start->name);
  start->work();
  return nullptr;
}

std::string systemError(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Destroys the attribute object on every way out.
class ThreadAttributes {
 public:
  ThreadAttributes() : m_ready(pthread_attr_init(&m_attributes) == 0) {}
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() {
    if (m_ready) {
      pthread_attr_destroy(&m_attributes);
    }
  }
  bool ready() const { return m_ready; }
  pthread_attr_t* get() { return &m_attributes; }

 private:
  pthread_attr_t m_attributes{};
  bool m_ready;
};

}  // namespace

Result<void, std::string> runOnThread(const char* name, std::size_t stackBytes,
                                       std::function<void()> work) {
  ThreadAttributes attributes;
  if (!attributes.ready()) {
    return Failure{systemError(ENOMEM)};
  }
  if (const int code = pthread_attr_setstacksize(attributes.get(), stackBytes); code != 0) {
    return Failure{systemError(code)};
  }
  ThreadStart start{name, std::move(work)};
  pthread_t thread{};
  if (const int code = pthread_create(&thread, attributes.get(), &threadMain, &start); code != 0) {
    return Failure{systemError(code)};
  }
  if (const int code = pthread_join(thread, nullptr); code != 0) {
    return Failure{systemError(code)};
  }
  return {};
}

}  // namespace quillby
