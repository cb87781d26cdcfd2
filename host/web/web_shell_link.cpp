// The page's link with the native program: out through the WebKit script
// message handler "quillby", in through a function the shell calls.
#include <emscripten/emscripten.h>

#include <string>

#include "host/shell_receivers.h"
#include "host/web/web_host.h"

// The names the shell knows are quoted so that the minifier keeps them. A
// body that is not JSON, or a handler that throws, gives a failed send:
// 1 sent, 0 no handler, 2 not sent.
EM_JS(int, quillby_shell_post, (const char* type, int typeLen, const char* body, int bodyLen), {
  try {
    var webkit = window['webkit'];
    var handler = webkit && webkit['messageHandlers'] && webkit['messageHandlers']['quillby'];
    if (!handler) return 0;
    handler['postMessage']({'type': UTF8ToString(type, typeLen), 'body': JSON.parse(UTF8ToString(body, bodyLen))});
    return 1;
  } catch (e) {
    return 2;
  }
});

EM_JS(void, quillby_shell_listen, (), {
  var copy = function(text) {
    var size = lengthBytesUTF8(text) + 1;
    var buf = _malloc(size);
    stringToUTF8(text, buf, size);
    return [buf, size - 1];
  };
  window['quillbyShell'] = function(type, body) {
    if (typeof type !== 'string' || typeof body !== 'string') return;
    var t = copy(type);
    var b = copy(body);
    try {
      _quillby_shell_message(t[0], t[1], b[0], b[1]);
    } finally {
      _free(t[0]);
      _free(b[0]);
    }
  };
});

namespace quillby {

namespace {

ShellReceivers& receivers() {
  static ShellReceivers table;
  return table;
}

}  // namespace

Result<void, LinkProblem> WebShellLink::send(std::string_view type, std::string_view body) {
  const int posted =
      quillby_shell_post(type.data(), static_cast<int>(type.size()), body.data(), static_cast<int>(body.size()));
  if (posted == 1) return {};
  return Failure{posted == 0 ? LinkProblem::noShell : LinkProblem::notSent};
}

Subscription WebShellLink::receive(std::string type, Receiver receiver) {
  static const bool listening = (quillby_shell_listen(), true);
  (void)listening;
  return receivers().add(std::move(type), std::move(receiver));
}

}  // namespace quillby

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_shell_message(const char* type, int typeLen, const char* body,
                                                           int bodyLen) {
  (void)quillby::receivers().deliver(std::string_view(type, static_cast<std::size_t>(typeLen)),
                                     std::string_view(body, static_cast<std::size_t>(bodyLen)));
}
