// DORVEX's page: loads the program (dorvex.js), shows its canvas as large as
// fits and sharp, passes the keys through the game's key table, plays its sound,
// keeps the player register in the browser's storage and lets only one tab of
// the site play at a time. window.dorvex is the page's interface (keypad,
// tests); window.dorvexPage is what the program itself calls.
(function () {
  'use strict';

  const Width = 640, Height = 480, Rate = 44100;
  const Home = '/dorvex';                 // the program's current directory
  const Out = '/out';                     // the trace and the recording

  // Options in the query or in the fragment (#keys=...: a long key script
  // never goes to the server, whose request line has a limit).
  const query = new URLSearchParams(location.search);
  const fragment = new URLSearchParams(location.hash.slice(1));
  const option = (name) => (query.has(name) ? query.get(name) : fragment.get(name));
  const options = {
    seed: option('seed'),
    keys: option('keys'),                 // a key script: a replay on a fresh in-memory directory
    args: option('args'),                 // the game's command line, blank-separated
    trace: option('trace') === '1',
    record: option('record') === '1',     // a recording of the run, offered for download at its end
    keepSound: option('keepsound') === '1',  // the worklet keeps what it received (sound test)
    wholeScale: option('scale') === 'whole',  // whole scales only, as before fit came
    view: option('view'),                 // 'clear' or 'plain'; else the one this browser keeps
    keepPlayed: option('keepplayed') === '1',  // and what it played
    testPace: Number(option('testpace')) || 1,  // tests: the worklet plays this times the context's rate
    rateBound: option('ratebound'),       // the resampling ratio's bound, percent (0: every sample as made)
  };
  // No real-time pacing: only for a replay, which a used-up script ends (99).
  options.fast = option('fast') === '1' && options.keys !== null;
  const replay = options.keys !== null;   // stores nothing

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  // Desynchronized: the canvas is shown without waiting for the page's own
  // frames (less work a frame). Kept in the page's memory (willReadFrequently),
  // where putting a few pixels costs a copy of them: WebKitGTK's canvas on its
  // GL (in software, llvmpipe, without a GPU) took 4 ms a frame of the idle
  // animation's pixels, and Firefox's more too.
  const canvasOptions = { alpha: false, desynchronized: true, willReadFrequently: true };
  const context = canvas.getContext('2d', canvasOptions);
  const area = $('screen-area');
  // Where the picture is resampled to a size between whole scales (fit),
  // shown as the canvas is, without waiting for the page's frames.
  const view = $('view');
  const viewContext = view.getContext('2d', canvasOptions);
  const prescaled = document.createElement('canvas');
  const prescaledContext = prescaled.getContext('2d', { alpha: false });
  // The program's frame and its resampled view as image data, over its memory.
  let image = null, viewImage = null;
  // While the view shows, the canvas of the game's own 640 x 480 pixels is
  // brought up to date only when something reads it: a shot, the page's
  // resampling, or anyone who asks it for its context (a test, a tool).
  let screenStale = null;                 // x0, y0, x1, y1 of what it lacks
  function syncScreen() {
    if (!screenStale || !image || !image.data.length) return;   // (memory grown: at the next frame)
    const [x0, y0, x1, y1] = screenStale;
    screenStale = null;
    context.putImageData(image, 0, 0, x0, y0, x1 - x0, y1 - y0);
  }
  for (const name of ['getContext', 'toDataURL', 'toBlob']) {
    const own = canvas[name].bind(canvas);
    canvas[name] = (...args) => { syncScreen(); return own(...args); };
  }

  const dorvex = window.dorvex = {
    buildId: '@DORVEX_BUILD_ID@',
    state: 'loading',
    exitCode: null,
    onstatechange: null,
    shots: {},                            // key-script shots: the canvas as a PNG data URL, by file
    firstFrameAt: null,                   // ms from the navigation's start to the first frame not black
    startedAt: null,                      // ms from the navigation's start to the program's start
    clockStartedAt: null,                 // and to the emulated PC's clock starting
    // The game's black, silent beginning run ahead of real time, as though
    // the program had started with the page: until `until` ms of its time,
    // at `at`, the time its clock's 0 was taken at from then on (`zero`) and why it ended.
    ranAhead: null,
    sendKey, sendPad, toggleFullscreen, relayout,
    readFile, canvasPng: () => canvas.toDataURL('image/png'),   // (brought up to date first, as below)
    soundReport,
    soundPlaying: () => sound.started && sound.context.state === 'running',
    soundState,
  };
  let markReady;
  dorvex.ready = new Promise((resolve) => { markReady = resolve; });

  function setState(state) {
    dorvex.state = state;
    if (state === 'running') markReady();
    if (typeof dorvex.onstatechange === 'function') dorvex.onstatechange(state);
  }

  function status(text) { $('status').textContent = text; }
  function notice(text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
  }

  // ---- Layout: as large as fits in device pixels. A whole scale where it fills
  // at least WholeEnough of that (the canvas itself, pixelated); between whole
  // scales a view of that size, which the program resamples where the frame
  // changed as the window does (each game pixel's edge blends into one device
  // pixel at most). With scale=whole: the largest whole scale, else a
  // smoothed fit below 1.
  const WholeEnough = 0.95;               // as the window's (hosts/common/fit_scale.h)
  let fitting = false;
  function relayout() {
    const ratio = window.devicePixelRatio || 1;
    const w = area.clientWidth * ratio, h = area.clientHeight * ratio;
    const fit = Math.max(0.1, Math.min(w / Width, h / Height));
    const whole = Math.floor(fit);
    // A whole scale only where it is a whole number of CSS pixels too (at a
    // ratio of 1.5 a scale of 2 is 853.33 CSS pixels, which the browser shows
    // with uneven pixels); else the fit, which finds such a size.
    const wholeCss = wholeNumber(Width * whole / ratio) && wholeNumber(Height * whole / ratio);
    fitting = !options.wholeScale && !(whole >= 1 && whole >= WholeEnough * fit && wholeCss);
    const scale = whole >= 1 && !fitting ? whole : fit;
    const shown = fitting ? view : canvas;
    let resized = false;
    if (fitting) {
      const quarter = wholeCssQuarter(Math.max(1, Math.floor(fit * Width / 4)), ratio);  // 4:3: square pixels
      resized = view.width !== 4 * quarter || view.height !== 3 * quarter;
      if (resized) {                      // (which clears it)
        view.width = 4 * quarter;
        view.height = 3 * quarter;
      }
    }
    shown.style.width = (fitting ? view.width : Width * scale) / ratio + 'px';
    shown.style.height = (fitting ? view.height : Height * scale) / ratio + 'px';
    canvas.classList.toggle('smooth', whole < 1);
    canvas.hidden = fitting;
    view.hidden = !fitting;
    if (!fitting) syncScreen();
    dorvex.picture = { fit: fitting, width: fitting ? view.width : Math.round(Width * scale),
      height: fitting ? view.height : Math.round(Height * scale) };  // in device pixels
    applyFit();
    // Until the program paints it; before its first colour the view is as black as the picture.
    if (image && (resized || dorvex.state !== 'running')) paintView(0, 0, Width, Height);
  }
  // The program paints the view while it runs; it is told the view's size.
  function applyFit() {
    if (!window.Module || !Module._dorvex_set_fit || dorvex.state !== 'running') return;
    Module._dorvex_set_fit(fitting ? view.width : 0, fitting ? view.height : 0);
    wakeSoon();
  }
  // The largest size up to `quarter` steps of 4 x 3 device pixels that is a
  // whole number of CSS pixels at this pixel ratio (every third step at 3, or
  // 1.5), so that the browser puts each pixel of the view on one device pixel
  // instead of resampling it again; `quarter` itself if none is near.
  function wholeCssQuarter(quarter, ratio) {
    for (let q = quarter; q >= 1 && q > quarter - 32; --q)
      if (wholeNumber(4 * q / ratio) && wholeNumber(3 * q / ratio)) return q;
    return quarter;
  }
  function wholeNumber(v) { return Math.abs(v - Math.round(v)) < 1e-6; }
  // Where the program does not paint the view (before its first frame of a
  // new size, or once it has ended) the page does: the view where the game's
  // picture changed (x0, y0 to x1, y1 in game pixels): those game pixels
  // scaled up, then the view's pixels they reach, resampled from the whole
  // scaled-up picture under a clip, so a piece comes out as the whole would.
  function paintView(x0, y0, x1, y1) {
    if (!fitting || x0 >= x1 || y0 >= y1) return;
    syncScreen();
    const k = Math.max(1, Math.ceil(view.width / Width));
    if (prescaled.width !== Width * k) {
      prescaled.width = Width * k;
      prescaled.height = Height * k;
      [x0, y0, x1, y1] = [0, 0, Width, Height];
    }
    prescaledContext.imageSmoothingEnabled = false;
    prescaledContext.drawImage(canvas, x0, y0, x1 - x0, y1 - y0, x0 * k, y0 * k, (x1 - x0) * k, (y1 - y0) * k);
    // A view pixel blends the game pixels it covers and half a scaled-up pixel
    // around them: one game pixel more above and below reaches all it can
    // touch. The clip spans whole rows: where its left or right edge lies
    // inside the picture Chromium blends the edge's pixels with less than
    // the whole would.
    const sy = view.height / Height;
    const vy0 = Math.max(0, Math.floor((y0 - 1) * sy)), vy1 = Math.min(view.height, Math.ceil((y1 + 1) * sy));
    viewContext.save();
    viewContext.beginPath();
    viewContext.rect(0, vy0, view.width, vy1 - vy0);
    viewContext.clip();
    viewContext.imageSmoothingEnabled = true;
    viewContext.imageSmoothingQuality = 'low';   // bilinear, no mipmaps
    viewContext.drawImage(prescaled, 0, 0, view.width, view.height);
    viewContext.restore();
  }
  // The view where the rectangles drawn (x, y, w, h each) changed the picture.
  function paintChanged(rects) {
    let x0 = Width, y0 = Height, x1 = 0, y1 = 0;
    for (let i = 0; i < rects.length; i += 4) {
      x0 = Math.min(x0, rects[i]);
      y0 = Math.min(y0, rects[i + 1]);
      x1 = Math.max(x1, rects[i] + rects[i + 2]);
      y1 = Math.max(y1, rects[i + 1] + rects[i + 3]);
    }
    paintView(x0, y0, x1, y1);
  }
  new ResizeObserver(relayout).observe(area);
  window.addEventListener('resize', relayout);
  relayout();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().then(lockKeys, () => {});
  }
  // Where the Keyboard Lock API exists Esc reaches the game in fullscreen too.
  function lockKeys() {
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
  }

  // ---- Keys: DOM events through the game's own key table.
  let keyText = 0;                        // a buffer in the program's memory for the key's names
  function cString(text, at, size) {
    Module.stringToUTF8(text, at, size);
    return at;
  }
  const Used = 1, Fullscreen = 2, Typed = 4;   // what the program's key table made of a press
  function mapKey(code, key, modifiers) {
    if (dorvex.state !== 'running' || !Module._dorvex_key) return 0;
    if (!keyText) keyText = Module._malloc(128);
    const m = modifiers || {};
    const bits = (m.shift ? 1 : 0) | (m.ctrl ? 2 : 0) | (m.alt ? 4 : 0) | (m.numLock === false ? 0 : 8) |
      (m.altGraph ? 16 : 0);
    const r = Module._dorvex_key(cString(code || '', keyText, 64), cString(key || '', keyText + 64, 64), bits);
    if (r & Fullscreen) toggleFullscreen();
    if (r & Typed) wakeSoon();             // the program sees it as soon as real time allows
    return r;
  }
  function sendKey(code, key, modifiers) {
    startAudio();
    return (mapKey(code, key, modifiers) & Typed) !== 0;
  }
  window.addEventListener('keydown', (e) => {
    startAudio();
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLTextAreaElement) return;
    const state = (name) => (e.getModifierState ? e.getModifierState(name) : false);
    const r = mapKey(e.code, e.key, { shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey,
      altGraph: state('AltGraph'), numLock: e.getModifierState ? state('NumLock') : true });
    if (r & (Used | Fullscreen)) e.preventDefault();   // the game's keys are the game's, not the browser's
  });
  window.addEventListener('pointerdown', startAudio);
  // A gamepad's state (gamepad.js) through the game's pad mapping; what it did, as bits.
  function sendPad(held, stickX, stickY) {
    if (dorvex.state !== 'running' || !Module._dorvex_pad) return 0;
    const r = Module._dorvex_pad(held, stickX, stickY, Math.round(performance.now()) | 0);
    if (r & Typed) wakeSoon();
    return r;
  }

  // ---- Sound: an AudioWorklet fed by messages, else scheduled buffers. The
  // program hands over its samples once a wake (what it made since the last
  // one, a display frame's or two), each as one message of floats: the audio
  // thread only copies them. The program follows the AudioContext's clock by
  // the queue's fill this reckons from the worklet's reports (what it has
  // played, at what time of that clock).
  const LeadSamples = Rate * 40 / 1000;   // waited for before the sound starts
  const MostSamples = Rate * 210 / 1000;  // more in the worklet and it cuts back
  const sound = { context: null, node: null, started: false, handed: 0, first: -1,
    posted: 0, check: 0, nextTime: 0, ended: false,
    played: { read: 0, at: 0, waiting: true, counts: null },   // the worklet's last report
    control: null };                      // the program's rate control, as it last told
  function startAudio() {
    if (sound.context || options.fast) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    sound.context = new AudioContext({ sampleRate: Rate });
    const ready = window.isSecureContext && sound.context.audioWorklet
      ? sound.context.audioWorklet.addModule('audio-worklet.js').then(makeWorklet)
      : Promise.resolve();                // plain http: scheduled buffers
    // Samples go to the audio only once its clock runs: a context the browser
    // keeps suspended (no sound device, a refused autoplay) plays nothing, and
    // the game's pace must not follow a clock that stands still.
    ready.catch(() => {}).then(() => sound.context.resume()).then(() => {
      sound.started = true;
      sound.first = sound.handed;
    }, () => {});
  }
  function makeWorklet() {
    sound.node = new AudioWorkletNode(sound.context, 'dorvex-output', {
      numberOfInputs: 0, outputChannelCount: [1],
      processorOptions: { leadSamples: LeadSamples, mostSamples: MostSamples,
        keepReceived: options.keepSound, keepPlayed: options.keepPlayed, pace: options.testPace },
    });
    sound.node.port.onmessage = (e) => {
      if ('read' in e.data) sound.played = e.data;
      else if (sound.onReport) sound.onReport(e.data);
    };
    sound.node.connect(sound.context.destination);
  }
  // `samples`: floats over the program's memory, copied out to be handed over.
  function queueSamples(samples) {
    sound.handed += samples.length;
    if (!sound.started || document.hidden) return;
    if (options.keepSound)   // the samples as the program made them (k / 32768 exactly)
      for (let i = 0; i < samples.length; ++i) sound.check = (Math.imul(sound.check, 31) + samples[i] * 32768) | 0;
    const copy = samples.slice();
    sound.posted += copy.length;
    if (sound.node) {
      sound.node.port.postMessage(copy, [copy.buffer]);
      return;
    }
    const c = sound.context;
    const buffer = c.createBuffer(1, copy.length, Rate);
    buffer.getChannelData(0).set(copy);
    const source = c.createBufferSource();
    source.buffer = buffer;
    source.connect(c.destination);
    sound.nextTime = Math.max(sound.nextTime, c.currentTime + LeadSamples / Rate);
    source.start(sound.nextTime);
    sound.nextTime += copy.length / Rate;
  }
  // The samples handed over and not yet played: what the worklet had not
  // played at its last report, less what its clock has played since.
  function queuedSamples() {
    if (!sound.started || document.hidden || sound.context.state !== 'running') return -1;
    const c = sound.context;
    if (!sound.node) return Math.max(0, Math.round((sound.nextTime - c.currentTime) * Rate));
    const p = sound.played, since = p.waiting ? 0 : (c.currentTime - p.at) * Rate;
    return Math.max(0, Math.round(sound.posted - p.read - since));
  }
  function audioMicros() { return queuedSamples() < 0 ? -1 : sound.context.currentTime * 1e6; }
  // The program's last samples: all that is held plays out.
  function soundEnds() {
    sound.ended = true;
    if (!sound.started || document.hidden) return;
    if (sound.node) sound.node.port.postMessage({ ending: true });
  }
  function soundFigures(f) { sound.control = f; }
  // What the sound did: the worklet's corrections (dry runs and the
  // samples of silence they left, overflows and the samples dropped) and the
  // rate control's state.
  function soundState() {
    return { playing: dorvex.soundPlaying(), queued: sound.context ? queuedSamples() : -1,
      counts: sound.played.counts, control: sound.control };
  }
  // For the sound test: what the page handed to the worklet and what arrived
  // there (and what it played, with keepplayed=1).
  function soundReport() {
    return new Promise((resolve) => {
      if (!sound.node) { resolve(null); return; }
      const posted = sound.posted, check = sound.check;   // what went before the question
      sound.onReport = (r) => resolve({ first: sound.first, posted, check, counts: r.counts, control: sound.control,
        received: r.received, receivedCheck: r.check, kept: r.kept ? base64(new Uint8Array(r.kept.buffer)) : null,
        played: r.played ? base64(new Uint8Array(r.played.buffer)) : null });
      sound.node.port.postMessage({ report: true });
    });
  }
  function base64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(s);
  }
  document.addEventListener('visibilitychange', () => {
    if (!sound.context) return;
    if (document.hidden) {
      sound.context.suspend();
    } else {
      if (sound.node) sound.node.port.postMessage({ clear: true });
      sound.played = { read: sound.posted, at: 0, waiting: true, counts: sound.played.counts };
      sound.nextTime = 0;
      sound.context.resume();
    }
  });

  // ---- The listener's levels: two sliders in the bar, remembered in this
  // browser, applied by the program as the sound is made (over 5 ms).
  const LevelsKey = 'dorvex-levels';
  const levelInputs = { music: $('music-level'), speaker: $('speaker-level') };
  function storedLevels() {
    try {
      const v = JSON.parse(localStorage.getItem(LevelsKey) || '{}');
      const level = (x) => (Number.isInteger(x) && x >= 0 && x <= 100 ? x : 100);
      return { music: level(v.music), speaker: level(v.speaker) };
    } catch (e) { return { music: 100, speaker: 100 }; }
  }
  function applyLevels() {
    if (window.Module && Module._dorvex_set_levels)
      Module._dorvex_set_levels(Number(levelInputs.music.value), Number(levelInputs.speaker.value));
  }
  {
    const stored = storedLevels();
    for (const [name, input] of Object.entries(levelInputs)) {
      const said = () => input.setAttribute('aria-valuetext', input.value + ' %');
      input.value = String(stored[name]);
      said();
      input.addEventListener('input', () => {
        said();
        applyLevels();
        try {
          localStorage.setItem(LevelsKey, JSON.stringify({ music: Number(levelInputs.music.value),
            speaker: Number(levelInputs.speaker.value) }));
        } catch (e) { /* not remembered */ }
      });
      // Moved by a finger or the mouse, the keys go back to the game; Esc
      // gives them back from the keyboard.
      input.addEventListener('pointerup', () => input.blur());
      input.addEventListener('keydown', (e) => { if (e.key === 'Escape') { input.blur(); e.preventDefault(); } });
    }
  }

  // ---- Waits: the program yields here until its time has come or a key.
  let waiting = null;                     // { wakeUp, timer } of the wait in progress
  function wait(micros, wakeUp) {
    waiting = { wakeUp, timer: 0 };
    // In whole milliseconds, rounded up: a timer that fires a little early
    // costs a second wait for the rest.
    if (!document.hidden) waiting.timer = setTimeout(wake, Math.max(0, Math.ceil(micros / 1000)));
  }
  function wake() {
    if (!waiting || document.hidden) return;
    const w = waiting;
    waiting = null;
    clearTimeout(w.timer);
    w.wakeUp();
  }
  // From a key's handler: the program goes on in a task of its own, after the handler.
  const keyChannel = new MessageChannel();
  keyChannel.port1.onmessage = wake;
  function wakeSoon() { keyChannel.port2.postMessage(0); }
  // A hidden page stays in its wait; shown again, it goes on at once.
  document.addEventListener('visibilitychange', () => { if (!document.hidden) wake(); });
  const channel = new MessageChannel();   // a yield without setTimeout's clamping
  let yielded = null;
  channel.port1.onmessage = () => { const w = yielded; yielded = null; w(); };
  function yieldNow(wakeUp) { yielded = wakeUp; channel.port2.postMessage(0); }

  function imageOver(old, memory, at, width, height) {
    if (old && old.data.buffer === memory && old.at === at && old.width === width && old.height === height) return old;
    const made = new ImageData(new Uint8ClampedArray(memory, at, width * height * 4), width, height);
    made.at = at;
    return made;
  }
  function draw(memory, frame, rects, resampled) {
    image = imageOver(image, memory, frame, Width, Height);
    if (dorvex.firstFrameAt === null && lit(image.data, rects)) dorvex.firstFrameAt = performance.now();
    if (!fitting) {
      for (let i = 0; i < rects.length; i += 4) context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      return;
    }
    // The 640 x 480 canvas is not shown now: painted only when it is read.
    const stale = screenStale || [Width, Height, 0, 0];
    for (let i = 0; i < rects.length; i += 4) {
      stale[0] = Math.min(stale[0], rects[i]);
      stale[1] = Math.min(stale[1], rects[i + 1]);
      stale[2] = Math.max(stale[2], rects[i] + rects[i + 2]);
      stale[3] = Math.max(stale[3], rects[i + 1] + rects[i + 3]);
    }
    screenStale = stale;
    if (resampled.width !== view.width || resampled.height !== view.height) {
      paintChanged(rects);                 // the program has not the view's new size yet
      return;
    }
    viewImage = imageOver(viewImage, memory, resampled.pixels, view.width, view.height);
    const r = resampled.rects;
    for (let i = 0; i < r.length; i += 4) viewContext.putImageData(viewImage, 0, 0, r[i], r[i + 1], r[i + 2], r[i + 3]);
  }
  // Whether a pixel of the rectangles drawn is not black (until the first is,
  // the rest of the frame is black too): a pixel at a time, as R, G, B, A.
  function lit(rgba, rects) {
    const pixels = new Uint32Array(rgba.buffer, rgba.byteOffset, Width * Height);
    const colour = new Uint32Array(new Uint8Array([255, 255, 255, 0]).buffer)[0];  // whatever the byte order
    for (let r = 0; r < rects.length; r += 4)
      for (let y = rects[r + 1]; y < rects[r + 1] + rects[r + 3]; ++y)
        for (let i = y * Width + rects[r], end = i + rects[r + 2]; i < end; ++i)
          if (pixels[i] & colour) return true;
    return false;
  }

  // ---- Files: the register and the sound setting in IndexedDB.
  // Where the browser does not promise to keep them (no persist(), as in
  // Safari, which clears a site's storage after some weeks without a visit
  // unless the site is on the home screen; or persist() refused), the player
  // is told once, after the first game, how to keep a copy.
  let storageKept = null;                 // what persist() answered
  let gamesSeen = null;                   // games played by all players, at the last save
  function gamesPlayed() {
    const path = findFile('dorvex.dat', [Home]);
    const b = path ? Module.FS.readFile(path) : new Uint8Array(0);
    let n = 0;
    for (let at = 0; at + 23 <= b.length; at += 23) n += (b[at + 17] | (b[at + 18] << 8)) << 16 >> 16;
    return n;
  }
  const Advised = 'dorvex-copy-advised';
  function askToKeep() {
    if (!navigator.storage || !navigator.storage.persist) { storageKept = false; return; }
    navigator.storage.persist().then((kept) => { storageKept = kept; }, () => { storageKept = false; });
  }
  function adviseCopy() {
    if (storageKept !== false) return;
    try {
      if (localStorage.getItem(Advised)) return;
      localStorage.setItem(Advised, '1');
    } catch (e) { /* no local storage: the notice each time */ }
    const home = /iPad|iPhone|iPod|Macintosh/.test(navigator.userAgent) && navigator.maxTouchPoints > 0
      ? 'Share, then "Add to Home Screen"' : 'the browser\'s menu ("Install" or "Add to Home screen")';
    notice('This browser may clear the players after some weeks without a visit. Keep a copy with ' +
      '"Save players" (and bring it back with "Load players"), or add the game to the home screen: ' + home +
      '. (Tap or click here to close.)');
    $('notice').classList.add('advice');
  }
  // The advice stays until it is tapped (the keys are the game's).
  $('notice').addEventListener('click', () => {
    if (!$('notice').classList.contains('advice')) return;
    $('notice').classList.remove('advice');
    notice('');
  });
  let syncing = false, syncAgain = false;
  function fileSaved() {
    if (replay) return;
    const games = gamesPlayed();
    if (gamesSeen !== null && games > gamesSeen) adviseCopy();   // a game's result was saved
    gamesSeen = games;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) status('The browser did not store the players: ' + error);
      if (syncAgain) { syncAgain = false; fileSaved(); }
    });
  }
  function findFile(name, dirs = [Home, Out]) {
    const wanted = name.toLowerCase();
    for (const dir of dirs) {
      const found = Module.FS.readdir(dir).find((f) => f.toLowerCase() === wanted);
      if (found) return dir + '/' + found;
    }
    return null;
  }
  // A file of the program's directory (any case; then the trace's and the
  // recording's), or of an absolute path.
  function readFile(name) {
    if (!window.Module || !Module.FS) return null;
    const path = name.startsWith('/') ? name : findFile(name);
    try { return path ? Module.FS.readFile(path) : null; } catch (e) { return null; }
  }
  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }
  // A tab that waits for another has not opened the browser's storage.
  function programHere() {
    if (dorvex.state === 'running' || dorvex.state === 'ended') return true;
    status(dorvex.state === 'elsewhere' ? 'The players are in the tab that plays: save or load them there.'
      : 'The game is still loading.');
    return false;
  }
  $('save-register').addEventListener('click', () => {
    if (!programHere()) return;
    const path = findFile('dorvex.dat', [Home]);
    const bytes = path && Module.FS.readFile(path);
    if (bytes) download(bytes, 'DORVEX.dat');
    else status('No players yet.');
  });
  $('load-register').addEventListener('click', () => { if (programHere()) $('register-file').click(); });
  $('register-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    // As the desktop game reads it: 23-byte records; past the 255 it plays with,
    // whatever follows is kept as it is.
    if (bytes.length <= 255 * 23 && bytes.length % 23 !== 0) {
      status(file.name + ' is not a player register (23-byte records).');
      return;
    }
    if (replay) { status('A replay stores nothing.'); return; }
    if (!programHere()) return;
    const choice = await loadChoice(file.name);
    if (choice !== 'replace' && choice !== 'add') return;
    const old = findFile('dorvex.dat', [Home]);
    let players = bytes;
    if (choice === 'add' && old) {
      const here = DorvexPlayers.parse(Module.FS.readFile(old)), added = DorvexPlayers.parse(bytes);
      if (here.error || added.error) {  // a part record past the 255th: only a replace keeps it
        status('Only whole records can be added: ' + (here.error || added.error) + '.');
        return;
      }
      players = DorvexPlayers.toBytes(DorvexPlayers.merge([here.records, added.records]));
    }
    // Written over in place: a file made again under the name just removed
    // never shows in the directory (the in-memory file system keeps the old entry).
    const target = Home + '/DORVEX.dat';
    if (old && old !== target) Module.FS.unlink(old);
    Module.FS.writeFile(target, players);
    Module.FS.syncfs(false, () => location.reload());
  });
  // Replace this browser's players with the file's, or add the file's to them
  // (a player in both counted once, as dorvex-players merge does); either
  // starts the game again. '' when the player thought better of it.
  function loadChoice(name) {
    const dialog = $('load-choice');
    $('load-choice-file').textContent = name;
    dialog.returnValue = '';
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(dialog.returnValue), { once: true });
      dialog.showModal();
    });
  }

  // ---- The end: the text screen stays, with a button to play again.
  function ended(code) {
    syncScreen();                         // while the program's memory still holds its last frame
    dorvex.exitCode = code;
    setState('ended');
    $('play-again').hidden = false;
    status(code === 0 ? '' : 'The program ended with exit code ' + code + '.');
    offerDownload(options.trace, Out + '/trace.txt', 'Trace');
    offerDownload(options.record, Out + '/recording.txt', 'Recording');
  }
  function offerDownload(wanted, file, label) {
    const bytes = wanted && readFile(file);
    if (!bytes) return;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    a.download = file.split('/').pop();
    a.textContent = label;
    a.className = 'download';
    $('play-again').after(a);
  }
  $('play-again').addEventListener('click', () => location.reload());

  // ---- The clear view: numbers and figure in black or white, kept by this browser.
  const ViewKey = 'dorvex-view';
  function storedView() { try { return localStorage.getItem(ViewKey); } catch (e) { return null; } }
  let clearView = (options.view || storedView()) === 'clear';
  function showViewButton() { $('clear-view').setAttribute('aria-pressed', String(clearView)); }
  function toggleClearView() {
    clearView = !clearView;
    try { localStorage.setItem(ViewKey, clearView ? 'clear' : 'plain'); } catch (e) { /* not kept */ }
    showViewButton();
    if (window.Module && Module._dorvex_set_view) {
      Module._dorvex_set_view(clearView ? 1 : 0);
      wakeSoon();
    }
  }
  $('clear-view').addEventListener('click', toggleClearView);
  dorvex.toggleClearView = toggleClearView;
  showViewButton();
  $('fullscreen').addEventListener('click', toggleFullscreen);
  // The program leaves through exit(), which unwinds as an ExitStatus exception.
  function isExit(error) { return Boolean(error) && error.name === 'ExitStatus'; }
  window.addEventListener('error', (e) => { if (dorvex.state === 'ended' || isExit(e.error)) e.preventDefault(); });
  window.addEventListener('unhandledrejection', (e) => { if (dorvex.state === 'ended' || isExit(e.reason)) e.preventDefault(); });

  window.dorvexPage = { wait, yieldNow, draw, queueSamples, queuedSamples, audioMicros, soundEnds, soundFigures,
    fileSaved,
    clockStarted: () => { dorvex.clockStartedAt = performance.now(); },
    ranAhead: (micros, zero, why) => { dorvex.ranAhead = { until: micros / 1000, at: performance.now(), zero,
      why: ['caught up', 'colour', 'sound', 'key'][why] }; },
    // By the file's name: the program names it by its path in the game's directory.
    shotTaken: (file) => { dorvex.shots[file.split('/').pop()] = canvas.toDataURL('image/png'); }, ended };

  // ---- Start: the program, its directory and its settings.
  function environment(ENV) {
    if (options.seed !== null) ENV.DORVEX_SEED = options.seed;
    if (replay) {
      Module.FS.writeFile('/keys.txt', options.keys);
      ENV.DORVEX_KEYS = '/keys.txt';
    }
    // Outside the program's directory, so the browser's storage never keeps them.
    if (options.trace) ENV.DORVEX_TRACE = Out + '/trace.txt';
    if (options.record) ENV.DORVEX_RECORD = Out + '/recording.txt';
    if (options.fast) ENV.DORVEX_WEB_FAST = '1';
    ENV.DORVEX_VIEW = clearView ? 'clear' : 'plain';
    if (options.rateBound !== null) ENV.DORVEX_WEB_RATE_BOUND = options.rateBound;
  }
  // The program loads at once, beside the question of whether this tab may
  // play; it runs once it may (start), and only then reads the players from
  // the browser's storage, which another tab may be writing until then.
  let allowPlay;
  const mayPlay = new Promise((resolve) => { allowPlay = resolve; });
  function load() {
    const early = window.dorvexStart;
    window.Module = {
      arguments: options.args ? options.args.split(/\s+/).filter(Boolean) : [],
      canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir(Home);
        FS.mkdir(Out);
        if (!replay) FS.mount(Module.IDBFS || FS.filesystems.IDBFS, {}, Home);
        FS.chdir(Home);
        environment(Module.ENV);
        Module.addRunDependency('play');
        mayPlay.then(() => {
          if (replay) { Module.removeRunDependency('play'); return; }
          FS.syncfs(true, (error) => {
            if (error) status('The browser\'s storage cannot be read: the players will not be kept.');
            Module.removeRunDependency('play');
          });
        });
      }],
      onRuntimeInitialized: () => { dorvex.startedAt = performance.now(); applyLevels(); setState('running'); applyFit(); },
      // The code compiled and the data fetched since the page's head (index.html).
      instantiateWasm: (imports, receive) => {
        early.program.then((module) => WebAssembly.instantiate(module, imports).then((instance) => [instance, module]))
          .then(([instance, module]) => receive(instance, module), (error) => status('dorvex.wasm could not be loaded: ' + error));
        return {};
      },
      // Else the program's own loader fetches it.
      getPreloadedPackage: () => { const bytes = data; data = null; return bytes; },
    };
    let data = null;
    const script = document.createElement('script');
    script.src = 'dorvex.js';
    script.onerror = () => status('dorvex.js could not be loaded.');
    early.data.then((bytes) => {
      data = bytes;
      document.body.appendChild(script);
    });
  }
  function start() {
    if (!replay) askToKeep();
    allowPlay();
  }

  // Only one tab of a site plays: two would overwrite each other's register.
  // A waiting tab tries again only while the player is at it (shown and with
  // the focus), so one that waits behind a tab being reloaded does not take
  // the game away from it.
  function elsewhere(retry) {
    setState('elsewhere');
    notice('DORVEX is open in another tab or window of this browser. Close it there; this one starts then.');
    if (!retry) return;
    const tryAgain = () => { if (!document.hidden && document.hasFocus()) retry(); };
    const timer = setInterval(tryAgain, 500);
    document.addEventListener('visibilitychange', tryAgain);
    window.addEventListener('focus', tryAgain);
    dorvex.ready.then(() => clearInterval(timer));
  }
  function startAlone() {
    if (replay) { start(); return; }
    if (navigator.locks) {
      let asking = false, taken = false;
      const take = () => {
        if (asking || taken) return;
        asking = true;
        navigator.locks.request('dorvex-register', { ifAvailable: true }, (lock) => {
          asking = false;
          if (!lock) {
            if (dorvex.state !== 'elsewhere') elsewhere(take);
            return undefined;
          }
          taken = true;
          notice('');
          start();
          return new Promise(() => {});  // held as long as this page lives
        });
      };
      take();
      return;
    }
    // No Web Locks (a page not served over HTTPS): ask the other tabs.
    const channel = new BroadcastChannel('dorvex-register');
    let taken = false;
    channel.onmessage = (e) => {
      if (e.data === 'who plays?' && dorvex.state !== 'loading' && dorvex.state !== 'elsewhere') channel.postMessage('I play');
      if (e.data === 'I play') taken = true;
    };
    channel.postMessage('who plays?');
    setTimeout(() => {
      if (taken) elsewhere(null);
      else start();
    }, 200);
  }
  load();
  startAlone();
})();
