// DORVEX's sound output: a ring buffer of the samples the page posts (mono
// floats at the context's rate, some 20 ms at a time), played 128 at a time on
// the audio thread, which does nothing but copy them.
// After running dry it waits for a lead of samples before it plays again, so
// one late frame is a short gap rather than a crackle of tiny ones.
const RingSize = 1 << 16;             // about 1.5 s at 44,100 Hz
const ReportEvery = 32;               // blocks between reports of what was played (93 ms)

function joined(parts) {
  const all = new Int16Array(parts.reduce((n, a) => n + a.length, 0));
  let at = 0;
  for (const a of parts) { all.set(a, at); at += a.length; }
  return all;
}

class DorvexOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.ring = new Float32Array(RingSize);
    this.read = 0;                    // samples taken from the ring, ever
    this.written = 0;                 // samples put into it, ever
    this.lead = options.processorOptions.leadSamples;
    this.waiting = true;              // for a lead of samples before playing
    this.blocks = 0;
    this.received = 0;                // every sample that arrived, and their check value
    this.check = 0;
    this.keep = options.processorOptions.keepReceived ? [] : null;
    this.port.onmessage = (e) => this.take(e.data);
  }

  take(message) {
    if (message.clear) {              // the page was hidden: what was queued is stale
      this.read = this.written;
      this.waiting = true;
      return;
    }
    if (message.report) {
      this.port.postMessage({ received: this.received, check: this.check,
        kept: this.keep ? joined(this.keep) : null });
      return;
    }
    const s = message;                // the samples
    const at = this.written & (RingSize - 1);
    const first = Math.min(s.length, RingSize - at);
    this.ring.set(first === s.length ? s : s.subarray(0, first), at);
    if (first < s.length) this.ring.set(s.subarray(first), 0);
    this.received += s.length;
    if (this.keep) this.keepCopy(s);
    this.written += s.length;
    if (this.written - this.read > RingSize) this.read = this.written - RingSize;  // the clocks drifted
  }

  // The sound test's record: the samples as the program made them, and their check value.
  keepCopy(s) {
    const kept = new Int16Array(s.length);
    for (let i = 0; i < s.length; ++i) {
      kept[i] = Math.round(s[i] * 32768);
      this.check = (Math.imul(this.check, 31) + kept[i]) | 0;
    }
    this.keep.push(kept);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let queued = this.written - this.read;
    if (this.waiting && queued >= this.lead) this.waiting = false;
    if (this.waiting) {
      out.fill(0);
    } else {
      const n = Math.min(out.length, queued);
      const at = this.read & (RingSize - 1);
      const first = Math.min(n, RingSize - at);
      out.set(this.ring.subarray(at, at + first));
      if (first < n) out.set(this.ring.subarray(0, n - first), first);
      out.fill(0, n);
      this.read += n;
      if (n < out.length) this.waiting = true;
      queued -= n;
    }
    if (++this.blocks % ReportEvery === 0) this.port.postMessage({ queued: queued });
    return true;
  }
}

registerProcessor('dorvex-output', DorvexOutput);
