// Keeps the desktop's other notifications quiet while the page says a focus
// runs, and never leaves them quiet: a record left by a start that ended
// without putting them back is acted on first.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_messages.h"
#include "core/quiet_keeper.h"
#include "shell/base/glib_ptr.h"
#include "shell/desktop/quiet_mechanisms.h"

namespace quillby {

class QuietDesktop {
 public:
  // Tells the page whether anything holds notifications back.
  using Send = std::function<void(const page_messages::quiet_source::Body&)>;

  // `recordPath` is the record's file in the data folder.
  QuietDesktop(std::string recordPath, std::string desktopEntry, Send send);
  ~QuietDesktop();
  QuietDesktop(const QuietDesktop&) = delete;
  QuietDesktop& operator=(const QuietDesktop&) = delete;

  // The page's quiet message.
  void want(bool quiet);
  // Whether the desktop may be quiet by Quillby's hand now, including while
  // the change or its undoing is on its way.
  bool holding() const { return m_keeper && m_keeper->mayBeQuiet(); }

 private:
  static void onBus(GObject*, GAsyncResult* result, gpointer self);

  QuietRecordFile m_records;
  std::string m_desktopEntry;
  Send m_send;
  GObjectPtr<GCancellable> m_cancel;
  std::unique_ptr<QuietKeeper> m_keeper;
  std::optional<bool> m_wanted;
};

}  // namespace quillby
