/*
 * Asks for the session bus without waiting and builds the keeper once that attempt has ended, with
 * a bus or without one. A wish from the page that comes earlier is kept in m_wanted and handed
 * over only after the leftover record has been dealt with. Later wishes go straight to the keeper.
 */
#include "shell/desktop/quiet_desktop.h"

#include "core/page_messages.h"

namespace quillby {

QuietDesktop::QuietDesktop(std::string recordPath, std::string desktopEntry, Send send)
    : m_records(std::move(recordPath)),
      m_desktopEntry(std::move(desktopEntry)),
      m_send(std::move(send)),
      m_cancel(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  g_bus_get(G_BUS_TYPE_SESSION, m_cancel.get(), &QuietDesktop::onBus, this);
}

QuietDesktop::~QuietDesktop() {
  g_cancellable_cancel(m_cancel.get());
  m_keeper.reset();
}

void QuietDesktop::onBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  // A cancelled request means the destructor has run, so `data` may point to a destroyed object
  // and must not be touched.
  if (cancelled) return;
  auto* self = static_cast<QuietDesktop*>(data);
  GObjectPtr<GDBusConnection> session = bus ? GObjectPtr<GDBusConnection>::adopt(bus) : GObjectPtr<GDBusConnection>();
  self->m_keeper = std::make_unique<QuietKeeper>(desktopQuietMechanisms(session.get(), self->m_desktopEntry),
                                                 self->m_records);
  self->m_keeper->setOnAvailable([self](bool available) {
    self->m_send({.available = available});
  });
  // Before the page can ask for anything.
  self->m_keeper->restoreLeftOver();
  if (self->m_wanted) self->m_keeper->want(*self->m_wanted);
}

void QuietDesktop::want(bool quiet) {
  m_wanted = quiet;
  if (m_keeper) m_keeper->want(quiet);
}

}  // namespace quillby
