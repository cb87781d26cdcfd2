// Quillby is no media player: its sound cues must not put an MPRIS player on
// the session bus, where media widgets, playerctl and the media keys would
// find one that does nothing. WebKitGTK gives every playing Web Audio
// context a media session and such a player, so the page makes none: the
// program plays the cues itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

async function busNames(env) {
  const { stdout } = await h.run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.ListNames'], env);
  return [...stdout.matchAll(/'([^']+)'/g)].map((m) => m[1]);
}

test('the sound cues play in the program, and no MPRIS player appears on the bus', { skip: skip ?? false, timeout: 120000 },
  async (t) => {
  const fx = await h.testFixtures(t);
  const home = fx.home();
  const bus = await fx.bus();
  // The test build writes a line as each cue ends: "played" once it has
  // gone through the audio output (here, with no sound card, into nothing).
  const trace = join(home.root, 'cues');
  const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address, QUILLBY_TEST_CUE_TRACE: trace };
  const { session } = await fx.app(env);
  // Counts the page's audio contexts: there should be none.
  await session.script(`
    window.__contexts = 0;
    for (const name of ['AudioContext', 'webkitAudioContext']) {
      const Context = window[name];
      if (Context) window[name] = class extends Context {
        constructor(...args) { super(...args); window.__contexts++; }
      };
    }`);
  const cuesEnded = () => (existsSync(trace) ? readFileSync(trace, 'utf8').split('\n').filter(Boolean) : []);
  // START's click, then PAUSE's, the second after the first has come and
  // gone.
  await session.pressKey('\uE00D');
  await h.waitFor('the start click to play', () => cuesEnded().length === 1);
  await session.pressKey('\uE00D');
  await h.waitFor('the pause click to play', () => cuesEnded().length === 2);
  assert.deepEqual(cuesEnded(), ['played', 'played']);
  assert.equal(await session.script('return window.__contexts;'), 0);
  const players = (await busNames(bus.env)).filter((name) => name.startsWith('org.mpris.'));
  assert.deepEqual(players, []);
});
