// The SDL host: a window that shows the emulated screen, the keyboard as BIOS
// keystrokes, the speaker and the music on the audio device. The emulated
// clock is kept in step with real time: whenever it crosses a frame (60 Hz)
// the host handles events, queues the sound, shows what changed and, when the
// clock has run ahead of real time, sleeps until real time has caught up.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/headless/key_feeder.h"
#include "platform/headless/replay_settings.h"
#include "platform/headless/screen_shot.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/sdl/key_map.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_display.h"
#include "platform/vga.h"

namespace {
constexpr uint64_t FrameMicros = RetracePeriodMicros;
// Further behind real time than this (a slow machine, a stopped process) the
// clock is not rushed to catch up; real time is taken as the new start.
constexpr uint64_t MaxLagMicros = 100000;

volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int) { quitSignal = 1; }

class SdlHost : public Host {
 public:
  SdlDisplay display;
  SdlAudio audio;
  KeyFeeder script;
  std::string windowShotPath;  // DORVEX_SDL_SCREENSHOT

  void Start() {
    startCounter_ = SDL_GetPerformanceCounter();
    frequency_ = SDL_GetPerformanceFrequency();
    display.Present(false);
  }

  void KeyboardFoundEmpty() override { script.FoundEmpty(EmulatedMicros()); }
  void KeyboardFoundKey() override { script.KeyActivity(); }
  void KeyRead() override { script.KeyActivity(); }

  // A PC's time goes on while ReadKey waits: the clock moves frame by frame.
  void WaitForKey() override {
    if (!script.UsedUp()) script.DeliverAtOnce();
    while (KeysWaiting() == 0) AdvanceClock(FrameMicros - EmulatedMicros() % FrameMicros);
  }

  void ClockAdvanced(uint64_t now) override {
    if (now >= nextFrame_ || quitSignal) Frame(now);
  }

  void DisplayModeChanged(bool graphics) override { graphics_ = graphics; }

  void Shutdown(int) override {
    if (!windowShotPath.empty() && !shotTaken_) TakeWindowShot();
    audio.Close();
    display.Close();
    SDL_Quit();
  }

  void TakeShot(const std::string& file) {
    if (!WriteScreenShot(file)) std::fprintf(stderr, "cannot write screenshot %s\n", file.c_str());
    if (!windowShotPath.empty()) TakeWindowShot();
    shotTaken_ = true;
  }

 private:
  uint64_t RealMicros() const {
    const int64_t elapsed = int64_t((SDL_GetPerformanceCounter() - startCounter_) * 1000000 / frequency_);
    return uint64_t(std::max<int64_t>(0, elapsed - realOffset_));
  }

  void Frame(uint64_t now) {
    nextFrame_ = (now / FrameMicros + 1) * FrameMicros;
    PumpEvents();
    display.Present(graphics_);
    // Ahead of real time: sleep until it catches up, a frame at a time, with
    // the sound queued as real time goes on (a long Delay is heard whole).
    for (;;) {
      const uint64_t real = RealMicros();
      FollowSoundCard(real);
      audio.Produce(std::min(now, real + FrameMicros));
      if (real + 1000 > now) {
        if (real > now + MaxLagMicros) realOffset_ += int64_t(real - now);
        break;
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, int(std::min(now - real, FrameMicros) / 1000))) {
        Handle(e);
        display.Present(graphics_);  // an uncovered or resized window is drawn again at once
      }
      if (QuitWanted()) break;
    }
    if (QuitWanted()) Quit();
  }

  // A sixteenth of the queue's error each frame of real time: the clock
  // settles on the sound card's pace, so the queue neither runs dry nor grows.
  void FollowSoundCard(uint64_t real) {
    if (real < nextCorrection_) return;
    nextCorrection_ = real + FrameMicros;
    realOffset_ += audio.QueueErrorMicros() / 16;
  }

  bool QuitWanted() const { return quitSignal || windowClosed_; }

  void Quit() {
    if (quitting_) return;
    quitting_ = true;
    EndLikeQuitItem();
  }

  void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: windowClosed_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
          display.WindowChanged();
        break;
      case SDL_KEYDOWN: KeyDown(e.key.keysym); break;
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        for (const BiosKey& k : MapTextInput(e.text.text)) PushKeystroke(k.ch, k.scan);
        break;
      default: break;
    }
  }

  // The text event that follows a key press is dropped when the press itself
  // gave the keystroke (Alt+N, a keypad digit) or belongs to the window.
  void KeyDown(const SDL_Keysym& k) {
    KeyDownResult r = MapKeyDown(k.sym, k.scancode, k.mod);
    swallowText_ = r.kind != KeyDownResult::Unmapped;
    if (r.kind == KeyDownResult::Keystroke) PushKeystroke(r.key.ch, r.key.scan);
    if (r.kind == KeyDownResult::ToggleFullscreen) display.ToggleFullscreen();
  }

  void TakeWindowShot() {
    display.Present(graphics_);
    if (!display.WriteWindowPng(windowShotPath))
      std::fprintf(stderr, "cannot write window screenshot %s\n", windowShotPath.c_str());
  }

  uint64_t startCounter_ = 0, frequency_ = 1;
  int64_t realOffset_ = 0;
  uint64_t nextCorrection_ = 0;  // real time not counted: lags given up on, the sound card's drift
  uint64_t nextFrame_ = FrameMicros;
  bool graphics_ = false;
  bool swallowText_ = false;
  bool windowClosed_ = false;
  bool quitting_ = false;
  bool shotTaken_ = false;
};

SdlHost host;

// DORVEX_KEYS, DORVEX_SEED, DORVEX_TRACE and DORVEX_SDL_SCREENSHOT; false (with the reason
// printed) for a setting that cannot be used.
bool Configure() {
  KeyScript keys;
  if (!ReadReplaySettings(keys)) return false;
  host.script.takeShot = [](const std::string& file) { host.TakeShot(file); };
  host.script.scriptEnded = [] {};  // the person at the keyboard goes on
  host.script.Load(keys);
  if (const char* shot = std::getenv("DORVEX_SDL_SCREENSHOT")) host.windowShotPath = shot;
  return true;
}

// The window system to use: the one the environment names (so that SDL does
// not probe the others, which print their own complaints), or "" for none.
// SDL_VIDEODRIVER chooses for itself.
std::string WindowSystem() {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER")) return chosen;
  if (std::getenv("DISPLAY")) return "x11";
  if (std::getenv("WAYLAND_DISPLAY")) return "wayland";
  return "";
}

int ScaleSetting() {
  const char* text = std::getenv("DORVEX_SCALE");
  if (!text) return SdlDisplay::DefaultScale();
  char* end = nullptr;
  long n = std::strtol(text, &end, 10);
  if (*text && !*end && n >= 1 && n <= 16) return int(n);
  std::fprintf(stderr, "DORVEX_SCALE must be a whole number from 1 to 16, not \"%s\"\n", text);
  return SdlDisplay::DefaultScale();
}
}  // namespace

int RunSdl() {
  if (!Configure()) return 98;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
  // The window surface goes straight to the window system (shared memory
  // images on X11), not through a GPU texture that is redrawn whole each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const std::string system = WindowSystem();
  if (!system.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, system.c_str());
  if (system.empty() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 ||
      !host.display.Open(ScaleSetting())) {
    std::fprintf(stderr, "dorvex: no display available (%s); set DORVEX_HEADLESS=1 to run without a window\n",
                 system.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : SDL_GetError());
    SDL_Quit();
    return 1;
  }
  host.audio.Open();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SDL_StartTextInput();
  SetHost(&host);
  host.Start();
  RunProgram();
  Halt(0);
}
