// The UI script's entry: mounts the app into the document and feeds it the
// window's key presses.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "host/web/web_host.h"
#include "ui/app.h"
#include "ui/web_dom.h"

namespace {
std::unique_ptr<quillby::ui::WebDom> g_dom;
std::unique_ptr<quillby::ui::App> g_app;
}

// Keys typed into a text entry are left to it, but for an entry that asks
// for its own keys (data-field-keys): there Escape leaves the entry, and
// Enter and the up and down arrows reach the app as "field-enter",
// "field-up" and "field-down". SPACE never presses a focused button or
// scrolls the page; every other key keeps its default action.
EM_JS(void, quillby_listen_keys, (), {
  window.addEventListener('keydown', function(e) {
    var t = document.activeElement;
    var key = String(e.key).toLowerCase();
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) {
      if (!t.hasAttribute('data-field-keys') || e.isComposing) return;
      if (key === 'escape') {
        e.preventDefault();
        t.blur();
        return;
      }
      var named = {'enter': 'field-enter', 'arrowup': 'field-up', 'arrowdown': 'field-down'}[key];
      if (!named) return;
      e.preventDefault();
      key = named;
    }
    if (key === ' ') e.preventDefault();
    var size = lengthBytesUTF8(key) + 1;
    var buf = _malloc(size);
    stringToUTF8(key, buf, size);
    _quillby_key(buf, size - 1);
    _free(buf);
  });
});

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_key(const char* key, int length) {
  if (g_app) g_app->onKey(std::string_view(key, static_cast<std::size_t>(length)));
}

int main() {
  g_dom = std::make_unique<quillby::ui::WebDom>("root");
  g_app = std::make_unique<quillby::ui::App>(quillby::webHost(), *g_dom);
  quillby_listen_keys();
  return 0;
}
