// DORVEX's sound output: a ring buffer of the samples the page posts (16-bit
// mono at the context's rate), played 128 at a time on the audio thread.
// After running dry it waits for a lead of samples before it plays again, so
// one late frame is a short gap rather than a crackle of tiny ones.
const RingSize = 1 << 16;             // about 1.5 s at 44,100 Hz
const ReportEvery = 16;               // blocks between reports of what was played (46 ms)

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
    const s = message.samples;
    for (let i = 0; i < s.length; ++i) {
      this.check = (Math.imul(this.check, 31) + s[i]) | 0;
      this.ring[(this.written + i) & (RingSize - 1)] = s[i] / 32768;
    }
    this.received += s.length;
    if (this.keep) this.keep.push(s);
    this.written += s.length;
    if (this.written - this.read > RingSize) this.read = this.written - RingSize;  // the clocks drifted
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let queued = this.written - this.read;
    if (this.waiting && queued >= this.lead) this.waiting = false;
    if (this.waiting) {
      out.fill(0);
    } else {
      const n = Math.min(out.length, queued);
      for (let i = 0; i < n; ++i) out[i] = this.ring[(this.read + i) & (RingSize - 1)];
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
