// A page for the browser tests that plays the sound cues through the page's
// Web Audio output: one button per cue, a mute toggle, and a count of the
// cues asked for, which goes up whether or not any sound could be made.
#include <emscripten/emscripten.h>

#include "host/web/web_audio_output.h"
#include "sound/sound_cues.h"

namespace {

quillby::WebAudioOutput g_output;
quillby::SoundCues g_cues(g_output);
bool g_muted = false;
int g_asked = 0;

enum Button { kMute, kClick, kFocusComplete, kBreakComplete, kAbandon, kReset };

}  // namespace

EM_JS(void, sound_page_listen, (), {
  ['mute', 'click', 'focus-complete', 'break-complete', 'abandon', 'reset'].forEach(function(id, i) {
    document.getElementById(id).addEventListener('click', function() { _sound_page_press(i); });
  });
});

EM_JS(void, sound_page_show, (int muted, int asked), {
  document.getElementById('mute').textContent = muted ? '\u266a off' : '\u266a on';
  document.getElementById('asked').textContent = String(asked);
  document.body.className = 'ready';
});

extern "C" EMSCRIPTEN_KEEPALIVE void sound_page_press(int button) {
  switch (button) {
    case kMute:
      g_muted = !g_muted;
      break;
    case kClick:
      g_cues.playClick(g_muted);
      break;
    case kFocusComplete:
      g_cues.playFocusComplete(g_muted);
      break;
    case kBreakComplete:
      g_cues.playBreakComplete(g_muted);
      break;
    case kAbandon:
      g_cues.playAbandon(g_muted);
      break;
    case kReset:
      // As a reset of a running focus does: the click, then the abandon cue.
      g_cues.playClick(g_muted);
      g_cues.playAbandon(g_muted);
      break;
  }
  if (button != kMute) ++g_asked;
  sound_page_show(g_muted, g_asked);
}

int main() {
  sound_page_listen();
  sound_page_show(g_muted, g_asked);
  return 0;
}
