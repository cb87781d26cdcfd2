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
// scrolls the page; every other key keeps its default action. While a modal
// dialog is up, Tab and Shift+Tab go round its own controls only.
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
  var send = function(key, code) {
    var keySize = lengthBytesUTF8(key) + 1;
    var codeSize = lengthBytesUTF8(code) + 1;
    var buf = _malloc(keySize + codeSize);
    stringToUTF8(key, buf, keySize);
    stringToUTF8(code, buf + keySize, codeSize);
    _quillby_key(buf, keySize - 1, buf + keySize, codeSize - 1);
    _free(buf);
  };
  window.addEventListener('keydown', function(e) {
    if (e.key === 'Tab') keepTabInDialog(e);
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
    send(key, String(e.code || ""));
  });
  // The wheel over a focused spin button steps it as the arrow keys do: one
  // step a notch, and one for every 50 pixels of a touchpad's small moves.
  var rolled = 0;
  window.addEventListener('wheel', function(e) {
    var t = document.activeElement;
    if (!t || t.getAttribute('role') !== 'spinbutton' || !t.contains(e.target) || !e.deltaY) return;
    e.preventDefault();
    var notch = e.deltaMode !== 0 || Math.abs(e.deltaY) >= 50;
    rolled = notch ? e.deltaY : rolled + e.deltaY;
    if (!notch && Math.abs(rolled) < 50) return;
    send(rolled < 0 ? 'arrowup' : 'arrowdown', "");
    rolled = 0;
  }, {passive: false});
});

// A button marked data-hold-repeats acts as soon as it is pressed, again
// after a moment held, then steadily until it is let go or left; the click
// that ends the press is not counted again.
EM_JS(void, quillby_listen_holds, (), {
  var kFirstRepeatMs = 400;
  var kRepeatMs = 80;
  var held = null;
  var pressed = null;
  var wait = 0;
  var repeat = 0;
  var stop = function() {
    clearTimeout(wait);
    clearInterval(repeat);
    wait = 0;
    repeat = 0;
    held = null;
  };
  var again = function() {
    if (!held || !held.isConnected || held.closest('[inert]') || held.getAttribute('aria-disabled') === 'true') stop();
    else held.click();
  };
  window.addEventListener('pointerdown', function(e) {
    var button = e.button === 0 && e.target.closest ? e.target.closest('[data-hold-repeats]') : null;
    if (!button) return;
    stop();
    button.click();
    held = button;
    pressed = button;
    wait = setTimeout(function() {
      repeat = setInterval(again, kRepeatMs);
    }, kFirstRepeatMs);
  });
  window.addEventListener('pointerup', stop);
  window.addEventListener('pointercancel', stop);
  window.addEventListener('pointerout', function(e) {
    if (held && e.target === held) stop();
  });
  window.addEventListener('click', function(e) {
    if (!e.isTrusted || !pressed) return;
    var button = pressed;
    pressed = null;
    if (button.contains(e.target)) {
      e.stopPropagation();
      e.preventDefault();
    }
  }, true);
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
  quillby_listen_holds();
  return 0;
}
