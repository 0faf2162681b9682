// DORVEX's sound output: a ring of the samples the page posts (mono floats at
// the context's rate, a display frame's or two at a time), played 128 at a
// time on the audio thread, which does nothing but copy them. The program's rate control
// keeps the ring near its lead from what this reports. Should the audio clock
// stall or race beyond what that follows, the sound never steps: running dry,
// the last 5 ms it had fade out and the sound fades back in once the lead is
// queued again (nothing is dropped); running over, it drops back to the lead
// through a 5 ms crossfade. Each such correction is counted in the reports.
const RingSize = 1 << 16;             // about 1.5 s at 44,100 Hz
const ReportEvery = 32;               // blocks between reports of what was played (93 ms)
const Fade = 220;                     // 5 ms

function joined(parts) {
  const all = new Int16Array(parts.reduce((n, a) => n + a.length, 0));
  let at = 0;
  for (const a of parts) { all.set(a, at); at += a.length; }
  return all;
}

function silent(s) {
  for (let i = 0; i < s.length; ++i) if (s[i] !== 0) return false;
  return true;
}

function toInt16(s) {
  const k = new Int16Array(s.length);
  for (let i = 0; i < s.length; ++i) k[i] = Math.round(s[i] * 32768);
  return k;
}

class DorvexOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.ring = new Float32Array(RingSize);
    this.read = 0;                    // samples taken from the ring, ever
    this.written = 0;                 // samples put into it, ever
    this.lead = o.leadSamples;        // waited for before playing, at the start and after running dry
    this.most = o.mostSamples;        // more queued than this is cut back to the lead
    this.waiting = true;              // for the lead
    this.fadeIn = false;              // the next samples played fade in
    this.dry = false;                 // ran dry while sound played, not yet refilled
    this.ending = false;              // no more is coming: all that is queued plays
    this.counts = { dryRuns: 0, silence: 0, overflows: 0, dropped: 0, trimmed: 0, taken: 0 };
    this.blocks = 0;
    this.received = 0;                // every sample that arrived, and their check value
    this.check = 0;
    this.keep = o.keepReceived ? [] : null;
    // Tests only: a consumer that takes `pace` times the context's rate (a
    // sound card whose clock is off), and a record of all it took.
    this.pace = o.pace || 1;
    this.owed = 0;
    this.block = new Float32Array(512);
    this.played = o.keepPlayed ? [] : null;
    this.port.onmessage = (e) => this.take(e.data);
  }

  take(message) {
    if (message.clear) {              // the page was hidden: what was queued is stale
      this.read = this.written;
      this.waiting = true;
      this.fadeIn = this.dry = false;
      return;
    }
    if (message.report) {
      this.port.postMessage({ received: this.received, check: this.check,
        kept: this.keep ? joined(this.keep) : null, played: this.played ? joined(this.played) : null,
        counts: this.counts });
      return;
    }
    if (message.ending) {
      this.ending = true;
      return;
    }
    const s = message;                // the samples
    this.received += s.length;
    if (this.keep) this.keepCopy(s);
    if (this.written - this.read + s.length > this.most && silent(s)) {
      this.counts.trimmed += s.length;
      return;
    }
    const at = this.written & (RingSize - 1);
    const first = Math.min(s.length, RingSize - at);
    this.ring.set(first === s.length ? s : s.subarray(0, first), at);
    if (first < s.length) this.ring.set(s.subarray(first), 0);
    this.written += s.length;
    if (this.written - this.read > this.most) this.cutToLead();
  }

  // The sound test's record: the samples as the program made them, and their check value.
  keepCopy(s) {
    const kept = toInt16(s);
    for (let i = 0; i < kept.length; ++i) this.check = (Math.imul(this.check, 31) + kept[i]) | 0;
    this.keep.push(kept);
  }

  // The audio clock fell behind: what would play next crossfades into the
  // sound that leaves the lead queued.
  cutToLead() {
    const cut = this.written - this.read - this.lead, r = this.ring, m = RingSize - 1;
    for (let i = 0; i < Fade; ++i) {
      const w = (i + 0.5) / Fade, a = (this.read + i) & m, b = (this.read + cut + i) & m;
      r[b] = r[a] * (1 - w) + r[b] * w;
    }
    this.read += cut;
    this.counts.overflows++;
    this.counts.dropped += cut;
  }

  copyOut(out, n) {
    const at = this.read & (RingSize - 1);
    const first = Math.min(n, RingSize - at);
    out.set(this.ring.subarray(at, at + first));
    if (first < n) out.set(this.ring.subarray(0, n - first), first);
    out.fill(0, n);
    this.read += n;
  }

  // Fills `out` from the ring.
  play(out) {
    const n = out.length, queued = this.written - this.read;
    if (this.waiting) {
      if (queued < this.lead && !this.ending) {
        out.fill(0);
        if (this.dry) this.counts.silence += n;
        return;
      }
      this.waiting = this.dry = false;
    }
    const m = Math.min(n, queued);
    this.copyOut(out, m);
    if (this.ending || queued >= n + Fade) {
      if (this.fadeIn) for (let i = 0, f = Math.min(m, Fade); i < f; ++i) out[i] *= i / (f - 1 || 1);
      this.fadeIn = false;
      return;
    }
    // Running dry: the end of this block fades out; what is left comes back
    // first, fading in, once the lead is queued again.
    const f = Math.min(m, Fade);
    for (let i = 0; i < f; ++i) out[m - f + i] *= (f - 1 - i) / (f - 1 || 1);
    this.dry = out.some((v) => v !== 0);
    if (this.dry) {
      this.counts.dryRuns++;
      this.counts.silence += n - m;
    }
    this.waiting = this.fadeIn = true;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let taken = out;
    if (this.pace !== 1) {            // tests: more or fewer samples than the block holds
      this.owed += this.pace * out.length;
      const n = Math.min(this.block.length, Math.floor(this.owed));
      this.owed -= n;
      taken = this.block.subarray(0, n);
    }
    this.play(taken);
    if (taken !== out) {
      out.set(taken.subarray(0, Math.min(taken.length, out.length)));
      out.fill(0, taken.length);
    }
    this.counts.taken += taken.length;
    if (this.played) this.played.push(toInt16(taken));
    // `read`: the samples handed over that are no longer queued, played or left out.
    if (++this.blocks % ReportEvery === 0)
      this.port.postMessage({ read: this.read + this.counts.trimmed, at: currentTime, waiting: this.waiting, counts: this.counts });
    return true;
  }
}

registerProcessor('dorvex-output', DorvexOutput);
