// Quillby is no media player: its sound cues must not put an MPRIS player on
// the session bus, where media widgets, playerctl and the media keys would
// find one that does nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

async function busNames(env) {
  const { stdout } = await h.run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.ListNames'], env);
  return [...stdout.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

// WebKitGTK 2.50 gives every Web Audio context a media session, and its web
// process owns org.mpris.MediaPlayer2.<app id>.Sandboxed.instance-N for it
// once the context plays, whatever the settings say: the MediaSession
// feature switched off changes nothing, and the switch that would is only
// for WebKit's own tests. Until the cues play some other way, this stands as
// a known fault.
const knownFault = 'WebKitGTK registers an MPRIS player for every playing Web Audio context';

test('a sound cue puts no MPRIS player on the bus', { skip: skip ?? false, todo: knownFault, timeout: 120000 },
  async (t) => {
  const fx = await h.testFixtures(t);
  const home = fx.home();
  const bus = await fx.bus();
  const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
  const { session } = await fx.app(env);
  // The page opens its audio output at the first cue; the test keeps a hold
  // of it to see that sound has played.
  await session.script(`
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...args) { super(...args); window.__cueOutput = this; }
    };`);
  await session.pressKey('\uE00D');
  // The click has played through once the output has run and the page has
  // suspended it again after the cue's last tone.
  await h.waitFor('the click cue to play', () =>
    session.script('return (window.__cueOutput?.currentTime ?? 0) > 0;'));
  await h.waitFor('the output suspended after the cue', () =>
    session.script("return window.__cueOutput.state === 'suspended';"));
  // A second cue, after the first has come and gone.
  await session.pressKey('\uE00D');
  await h.waitFor('the second cue to end', () =>
    session.script("return window.__cueOutput.state === 'suspended';"));
  const players = (await busNames(bus.env)).filter((name) => name.startsWith('org.mpris.'));
  assert.deepEqual(players, []);
});
