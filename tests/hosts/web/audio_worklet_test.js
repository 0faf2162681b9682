// The page's sound output on the audio thread, run in Node with a stand-in for
// the worklet's world: what it plays when the audio clock stalls, races or
// runs dry, and what it reports back to the page.
//   node audio_worklet_test.js path/to/audio-worklet.js
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const vm = require('node:vm');

const Lead = 1764, Most = 1764 + 6615, Fade = 220, Block = 128;

function load(path) {
  const world = { currentTime: 0, Processor: null };
  world.AudioWorkletProcessor = class {
    constructor() {
      this.sent = [];
      this.port = { postMessage: (m) => this.sent.push(m), onmessage: null };
    }
  };
  world.registerProcessor = (name, processor) => { world.Processor = processor; };
  vm.createContext(world);
  vm.runInContext(fs.readFileSync(path, 'utf8'), world);
  return () => {
    const p = new world.Processor({ processorOptions: { leadSamples: Lead, mostSamples: Most } });
    return {
      p,
      give: (samples) => p.port.onmessage({ data: Float32Array.from(samples) }),
      // Plays n blocks and returns all they held.
      play: (n) => {
        const all = [];
        for (let i = 0; i < n; ++i) {
          const out = new Float32Array(Block);
          p.process([], [[out]]);
          all.push(...out);
        }
        return all;
      },
      lastReport: () => p.sent.filter((m) => 'read' in m).pop(),
    };
  };
}

const tone = (n, from = 0) => Array.from({ length: n }, (_, i) => 0.25 * Math.sin((from + i) / 7));
const zeros = (n) => new Array(n).fill(0);
const largestStep = (s) => s.reduce((m, v, i) => (i ? Math.max(m, Math.abs(v - s[i - 1])) : m), 0);
const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-6);

function runningOverOnSilenceLeavesTheSilenceOut(make) {
  // A click, then the clock stalls while the page keeps handing over silence.
  const w = make();
  const click = tone(Lead);
  w.give(click);
  for (let i = 0; i < 20; ++i) w.give(zeros(882));
  assert.equal(w.p.counts.overflows, 0, 'nothing was cut');
  assert.ok(w.p.counts.trimmed > 0, 'silence was left out');
  const played = w.play(3 * 32);             // past all that is queued, to a report
  assert.ok(close(played.slice(0, click.length), click), 'the click plays whole, unfaded');
  assert.ok(played.slice(click.length).every((v) => v === 0), 'then silence');
  const r = w.lastReport(), stillQueued = w.p.written - w.p.read;
  assert.equal(r.read + stillQueued, 20 * 882 + click.length, 'the page hears of every sample it handed over');
}

function runningOverOnSoundCrossfadesToTheLead(make) {
  // The clock stalls while a sound plays: it goes on from the lead's start, without a step.
  const w = make();
  const sound = tone(Most + 1000);
  w.give(sound.slice(0, Lead + 2 * Block));
  const before = w.play(2);
  w.give(sound.slice(Lead + 2 * Block));
  assert.equal(w.p.counts.overflows, 1);
  assert.equal(w.p.counts.dropped, sound.length - 2 * Block - Lead);
  assert.equal(w.p.counts.trimmed, 0);
  const after = w.play(Math.floor((Lead - Fade) / Block));   // not yet near running dry
  const played = before.concat(after), step = largestStep(sound);
  assert.ok(largestStep(played) <= step * 1.2, `no step: ${largestStep(played)} against ${step}`);
  const end = sound.length - Lead;
  assert.ok(close(after.slice(Fade), sound.slice(end + Fade, end + after.length)),
    'after the crossfade the last lead of the sound plays');
}

function runningDryFadesOutAndComesBackFadingIn(make) {
  const w = make();
  const sound = tone(Lead + 300);
  w.give(sound);
  const played = w.play(Math.ceil(sound.length / Block) + 2);
  assert.equal(w.p.counts.dryRuns, 1);
  assert.ok(largestStep(played) <= largestStep(sound) * 1.2, `no step at the dry end: ${largestStep(played)}`);
  w.give(tone(Lead, sound.length));
  const again = w.play(4);
  assert.ok(Math.abs(again[0]) < 1e-3, 'the sound comes back from zero');
  assert.ok(largestStep(again) <= largestStep(sound) * 1.2);
}

function everythingQueuedPlaysAtTheEnd(make) {
  const w = make();
  const last = tone(300);                     // less than the lead: played all the same
  w.give(last);
  w.p.port.onmessage({ data: { ending: true } });
  const played = w.play(4);
  assert.ok(close(played.slice(0, 300), last), 'unfaded, not waiting for the lead');
  assert.ok(played.slice(300).every((v) => v === 0));
  assert.equal(w.p.counts.dryRuns, 0);
}

const make = load(process.argv[2]);
for (const test of [runningOverOnSilenceLeavesTheSilenceOut, runningOverOnSoundCrossfadesToTheLead,
  runningDryFadesOutAndComesBackFadingIn, everythingQueuedPlaysAtTheEnd]) {
  test(make);
  console.log(`ok ${test.name}`);
}
