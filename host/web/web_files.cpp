// The desktop's file dialogs through the page's own means: a download of a
// blob that the page made, and a file input read as raw bytes.
#include <emscripten/emscripten.h>

#include <functional>
#include <utility>

#include "host/web/web_host.h"

// The blob's address is released once the host has had ample time to fetch
// it; revoking it at once can cancel a download that has not started yet.
EM_JS(int, quillby_files_save, (const char* name, int nameLen, const char* text, int textLen), {
  try {
    var blob = new Blob([HEAPU8.slice(text, text + textLen)], {'type': 'application/json'});
    var url = URL.createObjectURL(blob);
    var a = document.createElement('a');
    a.setAttribute('href', url);
    a.setAttribute('download', UTF8ToString(name, nameLen));
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    document.body.removeChild(a);
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    return 1;
  } catch (e) {
    return 0;
  }
});

// Status codes for quillby_file_chosen: 0 read, 1 too large, 2 unreadable.
// The bytes are read as they are, so that text that is not valid UTF-8 is
// seen and refused rather than quietly repaired by a decoder.
// The input stays in the document, hidden, until the next request: some
// engines open no chooser for an input outside the document.
EM_JS(void, quillby_files_choose, (double maxBytes), {
  var old = document.getElementById('quillby-file-input');
  if (old) old.parentNode.removeChild(old);
  var input = document.createElement('input');
  input.id = 'quillby-file-input';
  input.style.display = 'none';
  input.setAttribute('type', 'file');
  input.setAttribute('accept', '.json,application/json');
  input.addEventListener('change', function() {
    var file = input.files && input.files[0];
    if (!file) return;
    if (file.size > maxBytes) {
      _quillby_file_chosen(1, 0, 0);
      return;
    }
    file.arrayBuffer().then(function(buffer) {
      var bytes = new Uint8Array(buffer);
      var at = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, at);
      _quillby_file_chosen(0, at, bytes.length);
      _free(at);
    }, function() { _quillby_file_chosen(2, 0, 0); });
  });
  document.body.appendChild(input);
  input.click();
});

EM_JS(double, quillby_wall_ms, (), { return Date.now(); });

namespace quillby {

namespace {

// Only the latest request is answered; a dialog closed without a file leaves
// it waiting until the next one replaces it.
std::function<void(ChosenFile)>& pendingChoice() {
  static std::function<void(ChosenFile)> pending;
  return pending;
}

}  // namespace

Result<void, SaveProblem> WebFiles::save(std::string_view suggestedName, std::string_view text) {
  if (quillby_files_save(suggestedName.data(), static_cast<int>(suggestedName.size()), text.data(),
                         static_cast<int>(text.size())) == 1) {
    return {};
  }
  return Failure{SaveProblem::notOffered};
}

void WebFiles::choose(std::size_t maxBytes, std::function<void(ChosenFile)> onChosen) {
  pendingChoice() = std::move(onChosen);
  quillby_files_choose(static_cast<double>(maxBytes));
}

double WebWallClock::unixMs() { return quillby_wall_ms(); }

}  // namespace quillby

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_file_chosen(int status, const char* bytes, int length) {
  auto pending = std::exchange(quillby::pendingChoice(), nullptr);
  if (!pending) return;
  if (status == 0) {
    pending(std::string(bytes, static_cast<std::size_t>(length)));
  } else {
    pending(quillby::Failure{status == 1 ? quillby::ChooseProblem::tooLarge : quillby::ChooseProblem::unreadable});
  }
}
