// The web host. The emulated clock is kept in step with real time: whenever
// it crosses a frame (60 Hz) the host shows what changed, hands the sound to
// the page and, while the clock is ahead of real time, yields to the browser
// until its next display frame. A hidden page gets no display frames, so the
// program simply stops there and goes on where it was when the page returns.
#include "platform/web/web_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/key_feeder.h"
#include "platform/headless/replay_settings.h"
#include "platform/headless/screen_shot.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/vga.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_display.h"

namespace {
constexpr uint64_t FrameMicros = RetracePeriodMicros;
// Further behind real time than this (a hidden page, a busy machine) the
// clock is not rushed to catch up; real time is taken as the new start.
constexpr uint64_t MaxLagMicros = 100000;
// Without pacing the page still gets the browser's attention this often.
constexpr double FastYieldMicros = 16000;

class WebHost : public Host {
 public:
  WebDisplay display;
  WebAudio audio;
  KeyFeeder script;
  bool fast = false;  // DORVEX_WEB_FAST=1: no pacing, no sound, the script's end ends the run

  void Start() {
    start_ = PageNowMicros();
    lastYield_ = start_;
    display.Present(false);
  }

  void KeyboardFoundEmpty() override { script.FoundEmpty(EmulatedMicros()); }
  void KeyboardFoundKey() override { script.KeyActivity(); }
  void KeyRead() override { script.KeyActivity(); }

  // A PC's time goes on while ReadKey waits: the clock moves frame by frame.
  void WaitForKey() override {
    if (fast || !script.UsedUp()) script.DeliverAtOnce();
    while (KeysWaiting() == 0) AdvanceClock(FrameMicros - EmulatedMicros() % FrameMicros);
  }

  void ClockAdvanced(uint64_t now) override {
    if (now >= nextFrame_) Frame(now);
  }

  void DisplayModeChanged(bool graphics) override { graphics_ = graphics; }
  void FileSaved() override { PageFileSaved(); }

  void Shutdown(int exitCode) override {
    display.Present(false);  // the text screen as the program left it
    PageEnded(exitCode);
  }

  void TakeShot(const std::string& file) {
    if (!WriteScreenShot(file)) std::fprintf(stderr, "cannot write screenshot %s\n", file.c_str());
    display.Present(graphics_);
    PageShotTaken(file.c_str());
  }

 private:
  uint64_t RealMicros() const {
    const double elapsed = PageNowMicros() - start_ - double(realOffset_);
    return elapsed > 0 ? uint64_t(elapsed) : 0;
  }

  void Frame(uint64_t now) {
    nextFrame_ = (now / FrameMicros + 1) * FrameMicros;
    if (fast) {
      if (PageNowMicros() - lastYield_ < FastYieldMicros) return;
      display.Present(graphics_);
      PageYield();
      lastYield_ = PageNowMicros();
      return;
    }
    audio.Produce(now);
    display.Present(graphics_);
    for (;;) {
      const uint64_t real = RealMicros();
      FollowAudio(real);
      if (real + 1000 > now) {
        if (real > now + MaxLagMicros) realOffset_ += int64_t(real - now);
        return;
      }
      PageWaitFrame();
    }
  }

  // A sixteenth of the page's queue error each frame of real time: the clock
  // settles on the audio hardware's pace, so the queue neither runs dry nor grows.
  void FollowAudio(uint64_t real) {
    if (real < nextCorrection_) return;
    nextCorrection_ = real + FrameMicros;
    realOffset_ += audio.QueueErrorMicros() / 16;
  }

  double start_ = 0, lastYield_ = 0;
  int64_t realOffset_ = 0;  // real time not counted: lags given up on, the audio's drift
  uint64_t nextCorrection_ = 0;
  uint64_t nextFrame_ = FrameMicros;
  bool graphics_ = false;
};

WebHost host;

bool Configure() {
  KeyScript keys;
  if (!ReadReplaySettings(keys)) return false;
  const char* fast = std::getenv("DORVEX_WEB_FAST");
  host.fast = fast && std::strcmp(fast, "1") == 0;
  host.script.takeShot = [](const std::string& file) { host.TakeShot(file); };
  host.script.scriptEnded = [] {
    if (!host.fast) return;  // the person at the keyboard goes on
    std::fprintf(stderr, "key script ended\n");
    Halt(99);
  };
  host.script.Load(keys);
  return true;
}
}  // namespace

int RunWeb() {
  SetInstalledDataDir("/data");  // the preloaded data files
  if (!Configure()) {
    PageEnded(98);
    return 98;
  }
  SetHost(&host);
  host.Start();
  RunProgram();
  Halt(0);
}
