// Notifications through the page's standard Notification API.
#include <emscripten/emscripten.h>

#include "host/web/web_host.h"

// Every step can throw (no Notification API, a refused permission, a
// constructor the browser forbids here), so each is caught and turned into a
// return code. quillby_notify: 1 asked for, 0 unavailable, 2 refused.
EM_JS(int, quillby_page_has_focus, (), {
  try {
    return document.hasFocus() ? 1 : 0;
  } catch (e) {
    return 1;
  }
});

EM_JS(int, quillby_notify, (const char* title, int titleLen, const char* body, int bodyLen), {
  try {
    if (typeof Notification === 'undefined') return 0;
    var t = UTF8ToString(title, titleLen);
    // The app's own picture, so that the desktop shows whose news it is.
    // Browsers show it; the desktop program sends the app's installed icon
    // in its place, as WebKitGTK does not pass this one on.
    var icon = new URL('favicon.svg', document.baseURI).href;
    var options = {'body': UTF8ToString(body, bodyLen), 'tag': 'quillby-phase', 'icon': icon};
    var show = function() {
      try {
        new Notification(t, options);
      } catch (e) {
      }
    };
    if (Notification.permission === 'granted') {
      new Notification(t, options);
      return 1;
    }
    if (Notification.permission !== 'default') return 2;
    var asked = Notification.requestPermission(function(p) {
      if (p === 'granted') show();
    });
    // Browsers that answer through the promise also call the callback, so
    // the promise only needs its rejection caught.
    if (asked && asked.catch) asked.catch(function() {});
    return 1;
  } catch (e) {
    return 0;
  }
});

namespace quillby {

bool WebNotifier::pageHasFocus() { return quillby_page_has_focus() != 0; }

Result<void, NoticeProblem> WebNotifier::show(std::string_view title, std::string_view body) {
  const int asked =
      quillby_notify(title.data(), static_cast<int>(title.size()), body.data(), static_cast<int>(body.size()));
  if (asked == 1) return {};
  return Failure{asked == 2 ? NoticeProblem::refused : NoticeProblem::unavailable};
}

}  // namespace quillby
