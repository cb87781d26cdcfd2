// Owning handles for GObject references, signal connections and GLib event
// sources, so that each is released exactly once and in declaration order.
#pragma once

#include <glib-object.h>

#include <utility>

namespace quillby {

// Holds one strong reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full" return).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Takes a new reference, sinking a floating one.
  static GObjectPtr retain(T* object) {
    if (object) {
      g_object_ref_sink(object);
    }
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (m_object) {
      g_object_unref(std::exchange(m_object, nullptr));
    }
  }

  T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  explicit GObjectPtr(T* object) : m_object(object) {}

  T* m_object = nullptr;
};

// One signal handler, disconnected when this goes away unless the instance
// is already gone. The instance is watched through a weak reference.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data)
      : m_instance(G_OBJECT(instance)),
        m_id(g_signal_connect_data(instance, signal, handler, data, nullptr, GConnectFlags{})) {
    g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { moveFrom(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      moveFrom(other);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (m_instance) {
      if (g_signal_handler_is_connected(m_instance, m_id)) {
        g_signal_handler_disconnect(m_instance, m_id);
      }
      g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
      m_instance = nullptr;
    }
    m_id = 0;
  }

 private:
  void moveFrom(SignalConnection& other) {
    m_instance = std::exchange(other.m_instance, nullptr);
    m_id = std::exchange(other.m_id, 0);
    if (m_instance) {
      // The weak pointer registered for the other object's slot moves here.
      g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&other.m_instance));
      g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
    }
  }

  GObject* m_instance = nullptr;
  gulong m_id = 0;
};

// A GLib main-context source (a timeout, an idle or a Unix signal watch),
// removed when this goes away.
class SourceHandle {
 public:
  SourceHandle() = default;
  explicit SourceHandle(guint id) : m_id(id) {}
  SourceHandle(const SourceHandle&) = delete;
  SourceHandle& operator=(const SourceHandle&) = delete;
  SourceHandle(SourceHandle&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
  SourceHandle& operator=(SourceHandle&& other) noexcept {
    if (this != &other) {
      remove();
      m_id = std::exchange(other.m_id, 0);
    }
    return *this;
  }
  ~SourceHandle() { remove(); }

  bool active() const { return m_id != 0; }

  void remove() {
    if (m_id != 0) {
      g_source_remove(std::exchange(m_id, 0));
    }
  }

 private:
  guint m_id = 0;
};

}  // namespace quillby
