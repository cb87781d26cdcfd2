// What a call that can fail gives back: its value, or the error that says
// why not. The same shape as C++23's std::expected, which neither g++ 12 in
// C++20 mode nor Emscripten's libc++ has. A result may not be dropped without
// a word: the type is [[nodiscard]], so a caller handles it, or casts it to
// void with a comment saying why the failure may pass.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace quillby {

// The error side of a result, as std::unexpected is: `return Failure{why};`.
template <typename E>
struct Failure {
  E error;
};
template <typename E>
Failure(E) -> Failure<E>;

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_held(std::in_place_index<0>, std::move(value)) {}
  Result(Failure<E> failure) : m_held(std::in_place_index<1>, std::move(failure.error)) {}
  template <typename F>
    requires(std::is_convertible_v<F, E> && !std::is_same_v<F, E>)
  Result(Failure<F> failure) : m_held(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return m_held.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only where ok().
  const T& value() const& { return std::get<0>(m_held); }
  T& value() & { return std::get<0>(m_held); }
  T&& value() && { return std::get<0>(std::move(m_held)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  T valueOr(T otherwise) const& { return ok() ? value() : std::move(otherwise); }

  // Only where !ok().
  const E& error() const { return std::get<1>(m_held); }

  // As std::expected compares: a value with a value, an error with a
  // failure.
  friend bool operator==(const Result& result, const T& value) { return result.ok() && result.value() == value; }
  friend bool operator==(const Result& result, const Failure<E>& failure) {
    return !result.ok() && result.error() == failure.error;
  }

 private:
  std::variant<T, E> m_held;
};

// A call that gives nothing back but can fail.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(Failure<E> failure) : m_error(std::move(failure.error)), m_failed(true) {}
  template <typename F>
    requires(std::is_convertible_v<F, E> && !std::is_same_v<F, E>)
  Result(Failure<F> failure) : m_error(E(std::move(failure.error))), m_failed(true) {}

  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  // Only where !ok().
  const E& error() const { return m_error; }

  friend bool operator==(const Result& result, const Failure<E>& failure) {
    return !result.ok() && result.error() == failure.error;
  }

 private:
  E m_error{};
  bool m_failed = false;
};

}  // namespace quillby
