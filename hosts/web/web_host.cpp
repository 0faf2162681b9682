// The web host. The emulated clock is kept in step with real time by the
// pacer: at the end of every slice the host shows what changed (at most once
// a display frame; the idle animation's few pixels less often, IdlePresents)
// and, while the emulation is ahead of real time, hands the sound made since
// the last wait to the page in one piece and yields to the browser until it
// has caught up or a key comes; while the game is quiet, over a few display
// frames at a time (QuietWaits). A hidden page does not come back from its
// wait until it is shown again, and the lag given up then means no burst of
// catch-up.
//
// The game starts black and silent (the title builds its screen in the dark
// for 67 ms of its time), so a page played by a person starts its clock as
// though the program had begun with the page itself, and runs that beginning
// as fast as it goes: until the first colour, the first sound, a key, or the
// emulation has caught up with real time. From there on real time is kept as
// ever. A run with a key script is paced from its start, as before.
#include "pc/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <emscripten.h>

#include "audio/renderer.h"
#include "hosts/common/audio/rate_control.h"
#include "hosts/common/audio/volume_setting.h"
#include "pc/clock.h"
#include "files/files.h"
#include "replay/key_feeder.h"
#include "hosts/common/screen_shot.h"
#include "pc/key_buffer.h"
#include "pc/program.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/frame_composer.h"
#include "hosts/common/idle_presents.h"
#include "hosts/common/quiet_waits.h"
#include "hosts/common/real_time_pacer.h"
#include "hosts/common/run_host.h"
#include "replay/recording.h"
#include "hosts/web/page_calls.h"
#include "hosts/web/web_audio.h"
#include "hosts/web/web_display.h"
#include "hosts/web/web_keys.h"

namespace {
constexpr uint64_t FrameMicros = RealTimePacer::FrameMicros;
// Without pacing the page still gets the browser's attention this often.
constexpr double FastYieldMicros = 16000;
// Running ahead, the emulation is kept at most this far behind real time: a
// display frame short of the lag the pacer gives up.
constexpr uint64_t MostAheadMicros = RealTimePacer::MaxLagMicros - FrameMicros;
enum RanAheadUntil { CaughtUp, Colour, Sound, Key };

// Whether the screen cannot but be black, whatever its pixels: the graphics
// open with all 16 colours black (the title's blocks put in the dark). While
// it is, the start run ahead composes nothing.
bool ScreenSurelyBlack() {
  const ShownScreen shown = CurrentShownScreen();
  if (!shown.graphics || ClearViewOn()) return false;
  for (const DacColour& c : shown.colours)
    if (c.r || c.g || c.b) return false;
  return true;
}

class WebHost : public Host {
 public:
  WebDisplay display;
  WebAudio audio;
  KeyFeeder script;
  bool fast = false;  // DORVEX_WEB_FAST=1: no pacing, no sound; the script's end ends the run

  void Start() {
    const double now = PageNowMicros();
    runningAhead_ = !fast && script.UsedUp();
    start_ = runningAhead_ ? 0 : now;
    pacer_.Start(0);
    PageClockStarted();
    if (!runningAhead_) display.Present();  // (else at the first slice's end)
  }

  void KeyboardFoundEmpty() override { script.FoundEmpty(EmulatedMicros()); }
  void KeyboardFoundKey() override { script.KeyActivity(); }
  void KeyRead() override {
    script.KeyActivity();
    const uint64_t host = HostMicros();
    idle_.KeyRead(host);
    quiet_.Busy(host);
  }

  // A PC's time goes on while ReadKey waits: the clock moves frame by frame.
  void WaitForKey() override {
    if (fast || !script.UsedUp()) script.DeliverAtOnce();
    while (KeysWaiting() == 0) WaitFrameForKey();
  }

  void ClockAdvanced(uint64_t now) override {
    if (fast) {
      if (now >= nextFastCheck_) FastFrame(now);
      return;
    }
    if (pacer_.SliceEnded(now)) EndSlice(now);
  }

  void FileSaved() override { PageFileSaved(); }

  void Shutdown(int exitCode) override {
    display.PresentTextScreen();  // as the program left it
    if (!fast) audio.Finish(EmulatedMicros());
    PageEnded(exitCode);
  }

  void TakeShot(const std::string& file) {
    TakeScriptShot(file);
    display.Present();
    PageShotTaken(file.c_str());
  }

 private:
  uint64_t HostMicros() const { return uint64_t(std::max(0.0, PageNowMicros() - start_)); }

  void EndSlice(uint64_t now) {
    if (runningAhead_) KeepLagBelowGivingUp(now);
    pacer_.EndSlice(now, HostMicros());
    bool keyCame = TypePageKeys();
    if (runningAhead_ && RanAhead(now, keyCame)) return;
    for (;;) {
      const uint64_t host = HostMicros();
      KeepUp(now, host);
      uint64_t wait = pacer_.WaitMicros(now, host, keyCame);
      if (!keyCame) wait = quiet_.Wait(wait, host, ShowAt(host), audio.Playing());
      // The sound once a wake, before it, and at least once a display frame
      // of emulated time while the emulation catches up.
      if (wait > 0 || now >= audio.RenderedMicros() + FrameMicros) {
        const uint64_t real = pacer_.Real(host);
        audio.Produce(std::min(now, real + FrameMicros), real);
      }
      if (wait == 0) break;
      const uint64_t asleep = HostMicros();
      PageWait(double(wait));
      const uint64_t woke = HostMicros();
      quiet_.Woke(wait, woke - asleep, woke);
      keyCame = TypePageKeys() || keyCame;
    }
  }

  // Running ahead, the clock's start is put back at most MostAheadMicros.
  void KeepLagBelowGivingUp(uint64_t now) {
    const uint64_t real = pacer_.Real(HostMicros());
    if (real > now + MostAheadMicros) pacer_.Shift(int64_t(real - now - MostAheadMicros));
  }

  // While the start is black and silent the emulation goes on at once; what
  // it draws is shown (nothing while it is black: not even composed while
  // its colours are all black). Else that is over: real
  // time on the clock's scale is put back to where the emulation is, and the
  // frame just drawn in colour counts as shown there.
  bool RanAhead(uint64_t now, bool keyCame) {
    RanAheadUntil until = CaughtUp;
    if (keyCame) until = Key;
    else if (!audio.SilentUntil(now) || PageQueuedSamples() >= 0) until = Sound;
    else if (pacer_.WaitMicros(now, HostMicros(), false) == 0) {
      audio.Produce(now, pacer_.Real(HostMicros()));
      if (ScreenSurelyBlack()) return true;
      if (display.Pending()) display.Present();
      if (!display.ColourShown()) return true;
      until = Colour;
    }
    runningAhead_ = false;
    const uint64_t host = HostMicros();  // (the frame in colour shown: once it is on the page)
    const uint64_t real = pacer_.Real(host);
    if (until != CaughtUp && real > now) pacer_.Shift(int64_t(real - now));
    if (until == Colour) {
      pacer_.Presented(host);
      idle_.Presented(host);
      quiet_.Busy(host);
    }
    PageRanAhead(double(now), (start_ + double(host) - double(pacer_.Real(host))) / 1000, until);
    return false;
  }

  // The clock leant to the sound's, and the canvas painted if it changed.
  void KeepUp(uint64_t now, uint64_t host) {
    pacer_.Lean(audio.ClockLean(), pacer_.Real(host));
    const bool large = display.Pending() && !display.OnlyFewTilesPending(IdlePresents::FewTiles) &&
                       !display.OnlyFewPixelsPending(IdlePresents::FewPixels);
    if (PresentIfDue(display, pacer_, idle_, now, host) && large) quiet_.Busy(host);
  }

  // When what the display holds is due to be shown.
  uint64_t ShowAt(uint64_t host) const {
    if (!display.Pending()) return QuietWaits::NothingDue;
    const bool pixels = display.OnlyFewPixelsPending(IdlePresents::FewPixels);
    return idle_.HoldBack(host, display.OnlyFewTilesPending(IdlePresents::FewTiles), pixels) ? idle_.ReleaseAt(pixels)
                                                                                            : host;
  }

  // Runs without pacing: the canvas and the page's events about once a display frame.
  void FastFrame(uint64_t now) {
    nextFastCheck_ = now + RealTimePacer::SliceMicros;
    if (PageNowMicros() - lastYield_ < FastYieldMicros) return;
    display.Present();
    PageYield();
    lastYield_ = PageNowMicros();
    TypePageKeys();
  }

  // The keys pressed on the page; the first real key ends a replay there.
  bool TypePageKeys() {
    bool typed = false;
    for (const BiosKey& k : TakePageKeys()) {
      if (ReplayPending()) StopReplay();
      typed = PushKeystroke(k.ch, k.scan) || typed;
    }
    return typed;
  }

  RealTimePacer pacer_;
  IdlePresents idle_;
  QuietWaits quiet_;
  bool runningAhead_ = false;
  double start_ = 0, lastYield_ = 0;
  uint64_t nextFastCheck_ = 0;
};

// The emulated clock, for the page's tests of the pace it keeps.
extern "C" EMSCRIPTEN_KEEPALIVE double dorvex_clock_micros() { return double(EmulatedMicros()); }

// DORVEX_WEB_RATE_BOUND: the resampling ratio's bound in percent (0 to 0.5;
// 0 keeps every sample as rendered and follows the audio clock with the
// emulated clock alone, as the sound test wants).
RateSettings RateSettingsFromEnvironment() {
  RateSettings settings;
  const char* text = std::getenv("DORVEX_WEB_RATE_BOUND");
  if (!text) return settings;
  char* end = nullptr;
  const double percent = std::strtod(text, &end);
  if (*text && !*end && percent >= 0 && percent <= 0.5) settings.maxSkew = percent / 100;
  else std::fprintf(stderr, "DORVEX_WEB_RATE_BOUND must be a percentage from 0 to 0.5, not \"%s\"\n", text);
  return settings;
}

WebHost* theHost = nullptr;  // for the page's calls
Volume pageLevels;           // the sliders, which the page may set before the program runs
bool pageLevelsSet = false;
int pageViewW = 0, pageViewH = 0;  // the page's fitted view, which it may set before the program runs

void Configure(WebHost& host) {
  const char* fast = std::getenv("DORVEX_WEB_FAST");
  host.fast = fast && std::strcmp(fast, "1") == 0;
  host.audio.SetLevels(pageLevelsSet ? pageLevels : VolumeFromEnvironment());
  host.display.SetView(pageViewW, pageViewH);
  host.script.takeShot = [&host](const std::string& file) { host.TakeShot(file); };
  host.script.scriptEnded = [&host] {
    if (!host.fast) return;  // the person at the keyboard goes on
    std::fprintf(stderr, "key script ended\n");
    NoteRunEnd(RunEnd::ScriptUsedUp);
    Halt(99);
  };
}
}  // namespace

// The page's sliders: the listener's music and speaker levels, 0 to 100.
extern "C" EMSCRIPTEN_KEEPALIVE void dorvex_set_levels(int music, int speaker) {
  pageLevels.music = std::clamp(music, 0, 100);
  pageLevels.speaker = std::clamp(speaker, 0, 100);
  pageLevelsSet = true;
  if (theHost) theHost->audio.SetLevels(pageLevels);
}

// The page's fitted view in device pixels (0 x 0 while a whole scale shows).
extern "C" EMSCRIPTEN_KEEPALIVE void dorvex_set_fit(int width, int height) {
  pageViewW = std::max(0, width);
  pageViewH = std::max(0, height);
  if (theHost) theHost->display.SetView(pageViewW, pageViewH);
}

int RunWeb() {
  SetInstalledDataDir("/data");  // the preloaded data files
  static WebHost host;  // the program's end leaves the process from inside the run
  Configure(host);
  RunOptions options;
  options.keys = &host.script;
  theHost = &host;
  options.open = [](KeyScript&) {
    if (!host.fast) host.audio.Open(RateSettingsFromEnvironment());
    return 0;
  };
  options.start = [] { host.Start(); };
  options.refused = [] { PageEnded(98); };
  return RunHost(host, options);
}
