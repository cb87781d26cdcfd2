// What the page does with Web Audio, seen from outside: an init script that
// replaces the page's audio context before the page loads, and readers for
// what it recorded.

// Runs in the page before its own scripts. `mode`:
// - 'record': a real AudioContext that records every context opened, and
//   for each oscillator its type, frequency calls, start, stop and the gain
//   stage it feeds, with that stage's calls and where it leads;
// - 'prefixed': the same, offered only as webkitAudioContext;
// - 'none': no audio context of either name;
// - 'refused': a constructor that throws;
// - 'failing': a context whose createOscillator throws;
// - 'offline': a one-second mono OfflineAudioContext at 48 kHz, left in
//   window.__offline for the test to render;
// - 'late': as 'record', but a suspension asked for completes only when the
//   test calls window.__releaseSuspend(), and until then the state reads
//   `running`, as in WebKit; a resume asked for meanwhile waits for it, since
//   a context takes them in order. Each oscillator's end is counted in
//   window.__ended.
export function installAudio(mode) {
  const log = { contexts: 0, refused: 0, tones: [], gains: [] };
  window.__audio = log;
  const Real = window.AudioContext;
  delete window.AudioContext;
  delete window.webkitAudioContext;

  const record = (param, calls) => {
    for (const name of ['setValueAtTime', 'linearRampToValueAtTime', 'exponentialRampToValueAtTime']) {
      const real = param[name].bind(param);
      param[name] = (value, time) => {
        calls.push([name, value, time]);
        return real(value, time);
      };
    }
  };

  class Recording extends Real {
    constructor(...args) {
      super(...args);
      log.contexts += 1;
      window.__context = this;
      window.__states = [];
      this.addEventListener('statechange', () => window.__states.push(this.state));
      window.__suspendsAsked = 0;
      window.__ended = 0;
      this.__queue = Promise.resolve();
      this.__held = [];
      window.__releaseSuspend = () => this.__held.splice(0).forEach((release) => release());
    }

    suspend() {
      if (mode !== 'late') return super.suspend();
      window.__suspendsAsked += 1;
      const asked = new Promise((release) => this.__held.push(release));
      this.__queue = this.__queue.then(() => asked).then(() => super.suspend());
      return this.__queue;
    }

    resume() {
      if (mode !== 'late') return super.resume();
      this.__queue = this.__queue.then(() => super.resume());
      return this.__queue;
    }

    createOscillator() {
      if (mode === 'failing') throw new Error('no oscillator');
      const osc = super.createOscillator();
      const tone = { type: null, frequency: [], start: [], stop: [], to: null };
      log.tones.push(tone);
      if (mode === 'late') osc.addEventListener('ended', () => { window.__ended += 1; });
      record(osc.frequency, tone.frequency);
      const [start, stop, connect] = [osc.start.bind(osc), osc.stop.bind(osc), osc.connect.bind(osc)];
      osc.start = (t) => {
        tone.type = osc.type;
        tone.start.push(t);
        return start(t);
      };
      osc.stop = (t) => {
        tone.stop.push(t);
        return stop(t);
      };
      osc.connect = (node) => {
        tone.to = node.__gainIndex ?? 'elsewhere';
        return connect(node);
      };
      return osc;
    }

    createGain() {
      const gain = super.createGain();
      const stage = { calls: [], to: null };
      gain.__gainIndex = log.gains.push(stage) - 1;
      record(gain.gain, stage.calls);
      const connect = gain.connect.bind(gain);
      gain.connect = (node) => {
        stage.to = node === this.destination ? 'destination' : 'elsewhere';
        return connect(node);
      };
      return gain;
    }
  }

  class Offline extends OfflineAudioContext {
    constructor() {
      super(1, 48000, 48000);
      log.contexts += 1;
      window.__offline = this;
    }
  }

  class Refused {
    constructor() {
      log.refused += 1;
      throw new Error('no audio device');
    }
  }

  if (mode === 'record' || mode === 'failing' || mode === 'late') window.AudioContext = Recording;
  if (mode === 'prefixed') window.webkitAudioContext = Recording;
  if (mode === 'refused') window.AudioContext = Refused;
  if (mode === 'offline') window.AudioContext = Offline;
}

// The record so far: contexts opened, and each tone with its gain stage.
export const audioLog = (page) =>
  page.evaluate(() => {
    const { contexts, refused, tones, gains } = window.__audio;
    return {
      contexts,
      refused,
      tones: tones.map(({ to, ...tone }) => ({ ...tone, gain: gains[to] ?? null })),
    };
  });

// Renders the offline context and returns its samples.
export const renderOffline = (page) =>
  page.evaluate(async () => Array.from((await window.__offline.startRendering()).getChannelData(0)));

// The calls a tone of `frequency` Hz beginning at `start` for `duration`
// seconds makes: a square oscillator through a gain stage that rises from 0
// to 0.15 over 20 ms and falls to 0.001 by its end, stopping 50 ms later.
export const expectedTone = (frequency, start, duration) => ({
  type: 'square',
  frequency: [['setValueAtTime', frequency, start]],
  start: [start],
  stop: [start + duration + 0.05],
  gain: {
    calls: [
      ['setValueAtTime', 0, start],
      ['linearRampToValueAtTime', 0.15, start + 0.02],
      ['exponentialRampToValueAtTime', 0.001, start + duration],
    ],
    to: 'destination',
  },
});
