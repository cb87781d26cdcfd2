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

// Keys typed into a text entry are left to it. SPACE never presses a focused
// button or scrolls the page; every other key keeps its default action. While
// a modal dialog is up, Tab and Shift+Tab go round its own controls only.
EM_JS(void, quillby_listen_keys, (), {
  var tabbable = function(dialog) {
    var all = dialog.querySelectorAll('button, input, select, textarea, a[href], [tabindex]');
    return Array.prototype.filter.call(all, function(e) {
      return e.tabIndex >= 0 && !e.disabled && !e.closest('[inert]') && e.getClientRects().length > 0;
    });
  };
  var keepTabInDialog = function(e) {
    var dialogs = document.querySelectorAll('[aria-modal="true"]');
    var dialog = dialogs[dialogs.length - 1];
    if (!dialog) return;
    var items = tabbable(dialog);
    if (!items.length) return;
    var at = items.indexOf(document.activeElement);
    var next = null;
    if (at < 0) next = e.shiftKey ? items[items.length - 1] : items[0];
    else if (!e.shiftKey && at === items.length - 1) next = items[0];
    else if (e.shiftKey && at === 0) next = items[items.length - 1];
    if (next) {
      e.preventDefault();
      next.focus();
    }
  };
  window.addEventListener('keydown', function(e) {
    if (e.key === 'Tab') keepTabInDialog(e);
    var t = document.activeElement;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) return;
    var key = String(e.key).toLowerCase();
    if (key === ' ') e.preventDefault();
    var code = String(e.code || "");
    var keySize = lengthBytesUTF8(key) + 1;
    var codeSize = lengthBytesUTF8(code) + 1;
    var buf = _malloc(keySize + codeSize);
    stringToUTF8(key, buf, keySize);
    stringToUTF8(code, buf + keySize, codeSize);
    _quillby_key(buf, keySize - 1, buf + keySize, codeSize - 1);
    _free(buf);
  });
});

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_key(const char* key, int keyLength, const char* code, int codeLength) {
  if (g_app) {
    g_app->onKey(std::string_view(key, static_cast<std::size_t>(keyLength)),
                 std::string_view(code, static_cast<std::size_t>(codeLength)));
  }
}

int main() {
  g_dom = std::make_unique<quillby::ui::WebDom>("root");
  g_app = std::make_unique<quillby::ui::App>(quillby::webHost(), *g_dom);
  quillby_listen_keys();
  return 0;
}
