/*
 * Watches for the user's absence once a page asks for it. The first request with minutes above
 * zero fetches the session and system buses, and requests made meanwhile only replace m_asked.
 * When both fetches have ended, onBus builds the idle sources and the watch over them, and apply
 * puts the latest request into effect.
 */
#include "shell/desktop/away_monitor.h"

#include "shell/desktop/idle_sources.h"

namespace quillby {

namespace {

struct BusRequest {
  AwayMonitor* monitor;
  bool session;
};

}  // namespace

AwayMonitor::AwayMonitor(Tell tell)
    : m_tell(std::move(tell)), m_cancel(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

AwayMonitor::~AwayMonitor() {
  // The watch holds a reference to the sources, so it goes first.
  m_watch.reset();
  m_sources.reset();
  g_cancellable_cancel(m_cancel.get());
}

void AwayMonitor::request(const page_messages::away_watch::Body& body) {
  const bool first = !m_asked;
  m_asked = body;
  if (m_watch) {
    apply();
    return;
  }
  // The buses are fetched only once the page first asks, so that a user who
  // never turns the option on costs nothing.
  if (first && body.minutes > 0) {
    g_bus_get(G_BUS_TYPE_SESSION, m_cancel.get(), &AwayMonitor::onBus, new BusRequest{this, true});
    g_bus_get(G_BUS_TYPE_SYSTEM, m_cancel.get(), &AwayMonitor::onBus, new BusRequest{this, false});
  } else if (first) {
    // Forgets a first request that wants nothing, so that the next one still counts as first.
    m_asked.reset();
  }
}

void AwayMonitor::onBus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BusRequest> request(static_cast<BusRequest*>(data));
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  // A cancelled fetch can end after the monitor has gone, so the monitor is not touched.
  if (cancelled) return;
  AwayMonitor* self = request->monitor;
  if (bus) (request->session ? self->m_session : self->m_system) = GObjectPtr<GDBusConnection>::adopt(bus);
  // A bus that could not be had is counted too, and stays null.
  if (--self->m_busesToCome > 0) return;
  self->m_sources = std::make_unique<FirstAnsweringSource>(desktopIdleSources(self->m_session.get(), self->m_system.get()));
  self->m_watch = std::make_unique<AwayWatch>(*self->m_sources, self->m_timers, [self](bool away, double idleMs) {
    self->m_tell.away({.away = away, .idleMs = idleMs});
  });
  self->apply();
}

void AwayMonitor::apply() {
  if (!m_asked) return;
  const page_messages::away_watch::Body body = *m_asked;
  if (body.minutes > 0 && !m_probed) {
    m_probed = true;
    m_sources->probe([this](bool available) {
      m_tell.idleSource({.available = available});
    });
  }
  // Five minutes become 300000 ms; zero minutes or `watch` off gives 0.
  m_watch->watch(body.minutes > 0 && body.watch ? body.minutes * 60 * 1000 : 0);
}

}  // namespace quillby
