#include "ui/web_dom.h"

#include <emscripten/emscripten.h>

#include <map>

// Each table maps handles to DOM nodes; C++ never holds a JavaScript
// reference. Listeners report only their table and slot.
EM_JS(int, quillby_dom_open, (const char* id, int len), {
  var tables = Module.quillbyDom || (Module.quillbyDom = {next: 1});
  var table = tables.next++;
  var nodes = new Map();
  nodes.set(1, document.getElementById(UTF8ToString(id, len)));
  tables[table] = nodes;
  return table;
});

EM_JS(void, quillby_dom_close, (int table), { delete Module.quillbyDom[table]; });

// The operation codes come from OpKind, so that encoder and decoder share
// one table.
EM_JS(void, quillby_dom_codes,
      (int create, int insert, int remove, int setAttr, int removeAttr, int setStyle, int removeStyle, int setText,
       int paint, int bind),
      {
        Module.quillbyDomOps = {
          create: create, insert: insert, remove: remove, setAttr: setAttr, removeAttr: removeAttr,
          setStyle: setStyle, removeStyle: removeStyle, setText: setText, paint: paint, bind: bind
        };
      });

// What a batch calls on: listening, and handing the keyboard back from a
// closed dialog, set up once beside the codes.
EM_JS(void, quillby_dom_helpers, (), {
  if (Module.quillbyDomListen) return;
  // Each listener keeps its own slot, bound once for the node's life.
  Module.quillbyDomListen = function(table, node, type, slot) {
    if (type === 'selfclick') {
      node.addEventListener('click', function(e) {
        if (e.target === node) _quillby_dom_event(table, slot);
      });
    } else if (type === 'input') {
      // The entry's text goes with the event.
      node.addEventListener('input', function() {
        var value = String(node.value);
        var size = lengthBytesUTF8(value) + 1;
        var buf = _malloc(size);
        stringToUTF8(value, buf, size);
        _quillby_dom_input(table, slot, buf, size - 1);
        _free(buf);
      });
    } else {
      node.addEventListener(type, function() { _quillby_dom_event(table, slot); });
    }
  };
  // A modal dialog hands the keyboard back, when it closes, to the control
  // that had it as the dialog opened, where that control is still there
  // and nothing else asked for the keyboard. The rest of the page is inert
  // meanwhile (drawn so by the app), so the keyboard had gone to the body.
  Module.quillbyDomHandBack = function(root, takesFocus, focusedBefore) {
    var opened = root.quillbyDialogs || (root.quillbyDialogs = []);
    while (opened.length && !opened[opened.length - 1].dialog.isConnected) {
      var closed = opened.pop();
      var lost = !document.activeElement || document.activeElement === document.body ||
                 !root.contains(document.activeElement);
      // A control drawn anew while the dialog was up (its tab shown again)
      // is found by its id.
      var back = closed.returnTo;
      if (back && !back.isConnected && back.id) back = document.getElementById(back.id);
      if (!takesFocus && lost && back && back.isConnected && !back.closest('[inert]')) back.focus();
    }
    var modals = root.querySelectorAll('[aria-modal="true"]');
    var top = modals.length ? modals[modals.length - 1] : null;
    if (top && (!opened.length || opened[opened.length - 1].dialog !== top)) {
      var from = focusedBefore && focusedBefore !== document.body && !top.contains(focusedBefore) ? focusedBefore : null;
      opened.push({dialog: top, returnTo: from});
    }
  };
});

EM_JS(void, quillby_dom_paint_helper, (), {
  // The cells are set in a bitmap kept with the canvas and put in one call:
  // no colour text to build and parse for each rectangle, and nothing left
  // for the collector between frames. Every colour is opaque, so this is
  // what filling the rectangles in order draws. `at` is the first of the
  // `n` rectangles' five words each.
  Module.quillbyDomPaint = function(node, cell, H, at, n) {
    var w = node.width, h = node.height;
    if (!(w > 0 && h > 0)) return;
    var image = node.quillbyImage;
    var fresh = !image || image.width !== w || image.height !== h;
    if (fresh) {
      image = node.quillbyImage = new ImageData(w, h);
      node.quillbyPixels = new Uint32Array(image.data.buffer);
      node.quillbyNext = new Uint32Array(w * h);
    }
    var px = node.quillbyPixels, next = node.quillbyNext;
    next.fill(0);
    for (var r = 0, p = at; r < n; r++, p += 5) {
      var x0 = Math.max(0, H[p] * cell), x1 = Math.min(w, (H[p] + H[p + 2]) * cell);
      var y0 = Math.max(0, H[p + 1] * cell), y1 = Math.min(h, (H[p + 1] + H[p + 3]) * cell);
      var rgb = H[p + 4];
      // Little-endian words hold the bytes R, G, B, A in that order.
      var word = (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff)) >>> 0;
      for (var y = y0; y < y1; y++) next.fill(word, y * w + x0, y * w + x1);
    }
    // Only the rectangle around the pixels that changed is put, so the page
    // repaints that much of the canvas and of what lies under it (a blink
    // is a few cells, not the whole cat).
    var left = w, top = h, right = -1, bottom = -1;
    for (var y = 0, i = 0; y < h; y++) {
      for (var x = 0; x < w; x++, i++) {
        if (px[i] !== next[i]) {
          if (x < left) left = x;
          if (x > right) right = x;
          if (y < top) top = y;
          bottom = y;
        }
      }
    }
    if (fresh) {
      left = 0; top = 0; right = w - 1; bottom = h - 1;
    }
    if (right >= 0) {
      px.set(next);
      node.getContext('2d').putImageData(image, 0, 0, left, top, right - left + 1, bottom - top + 1);
    }
  };
});

// A batch that does not read as the encoder wrote it (an unknown operation,
// too few or too many words) means the two are out of step: the page would
// no longer be what the diff believes, so it is reported loudly rather than
// cut short quietly.
EM_JS(void, quillby_dom_apply, (int table, const int* words, int length, int count, const char* pool), {
  var nodes = Module.quillbyDom[table];
  var K = Module.quillbyDomOps;
  var H = HEAP32;
  var p = words >> 2, end = p + length;
  var broken = function(why) {
    var message = 'quillby: broken DOM batch: ' + why;
    console.error(message);
    throw new Error(message);
  };
  var str = function(at) { return UTF8ToString(pool + H[at], H[at + 1]); };
  var forget = function(node) {
    if (node.quillbyHandle) nodes.delete(node.quillbyHandle);
    for (var c = node.firstElementChild; c; c = c.nextElementSibling) forget(c);
  };
  // An element drawn with data-take-focus or autofocus, or whose value for
  // it changed, takes the keyboard once the batch is on the page.
  var takesFocus = null;
  var focusedBefore = document.activeElement;
  for (var i = 0; i < count; i++) {
    if (p + 2 > end) broken('operation ' + i + ' of ' + count + ' is past the end');
    var op = H[p], node = nodes.get(H[p + 1]), start = p;
    switch (op) {
      case K.create:
        node = document.createElement(str(p + 2));
        node.quillbyHandle = H[p + 1];
        nodes.set(H[p + 1], node);
        p += 4;
        break;
      case K.insert:
        nodes.get(H[p + 2]).insertBefore(node, H[p + 3] ? nodes.get(H[p + 3]) : null);
        p += 4;
        break;
      case K.remove:
        node.remove();
        forget(node);
        p += 2;
        break;
      case K.setAttr: {
        var name = str(p + 2);
        node.setAttribute(name, str(p + 4));
        // The browser honours autofocus only as the document loads; an
        // element drawn later with it, or asking for the keyboard, takes it
        // once it is placed.
        if (name === 'data-take-focus' || name === 'autofocus') takesFocus = node;
        // A text entry shows the text its owner holds; the same text leaves
        // the caret where it is.
        if (name === 'data-value' && node.value !== str(p + 4)) node.value = str(p + 4);
        p += 6;
        break;
      }
      case K.removeAttr: node.removeAttribute(str(p + 2)); p += 4; break;
      case K.setStyle: node.style.setProperty(str(p + 2), str(p + 4)); p += 6; break;
      case K.removeStyle: node.style.removeProperty(str(p + 2)); p += 4; break;
      case K.setText: node.textContent = str(p + 2); p += 4; break;
      case K.paint: {
        var cell = H[p + 2], n = H[p + 3];
        p += 4;
        if (p + 5 * n > end) broken('paint ' + i + ' has ' + n + ' rectangles past the end');
        Module.quillbyDomPaint(node, cell, H, p, n);
        p += 5 * n;
        break;
      }
      case K.bind: Module.quillbyDomListen(table, node, str(p + 2), H[p + 4]); p += 5; break;
      default: broken('operation ' + i + ' of ' + count + ' has the unknown code ' + op);
    }
    if (p > end) broken('operation ' + i + ' of ' + count + ' (code ' + H[start] + ') runs past the end');
  }
  if (p !== end) broken((end - p) + ' words left after ' + count + ' operations');
  if (takesFocus && takesFocus.isConnected) takesFocus.focus();
  var root = nodes.get(1);
  if (root) Module.quillbyDomHandBack(root, takesFocus, focusedBefore);
  // A hook for tests and benchmarks that count redraws.
  var trace = globalThis['quillbyTrace'];
  if (typeof trace === 'function') trace(count);
});

namespace quillby::ui {

namespace {
std::map<int, WebDom*>& tables() {
  static std::map<int, WebDom*> live;
  return live;
}
}  // namespace

void dispatchWebEvent(int table, std::uint32_t slot) {
  auto it = tables().find(table);
  if (it == tables().end() || !it->second->m_dispatcher) return;
  it->second->m_dispatcher(slot);
}

WebDom::WebDom(std::string_view containerId)
    : m_table(quillby_dom_open(containerId.data(), static_cast<int>(containerId.size()))) {
  auto code = [](OpKind kind) { return static_cast<int>(kind); };
  quillby_dom_codes(code(OpKind::create), code(OpKind::insert), code(OpKind::remove), code(OpKind::setAttr),
                    code(OpKind::removeAttr), code(OpKind::setStyle), code(OpKind::removeStyle),
                    code(OpKind::setText), code(OpKind::paint), code(OpKind::bind));
  quillby_dom_helpers();
  quillby_dom_paint_helper();
  tables()[m_table] = this;
}

WebDom::~WebDom() {
  tables().erase(m_table);
  quillby_dom_close(m_table);
}

void WebDom::apply(const std::vector<DomOp>& ops) {
  const EncodedOps encoded = encodeOps(ops);
  quillby_dom_apply(m_table, encoded.words.data(), static_cast<int>(encoded.words.size()), encoded.count,
                    encoded.pool.data());
}

void WebDom::setDispatcher(std::function<void(std::uint32_t slot)> dispatcher) {
  m_dispatcher = std::move(dispatcher);
}

}  // namespace quillby::ui

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_dom_input(int table, int slot, const char* value, int length) {
  quillby::ui::setInputEventValue(std::string(value, static_cast<std::size_t>(length)));
  quillby::ui::dispatchWebEvent(table, static_cast<std::uint32_t>(slot));
}

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_dom_event(int table, int slot) {
  quillby::ui::dispatchWebEvent(table, static_cast<std::uint32_t>(slot));
}
