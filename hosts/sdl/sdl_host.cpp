// The SDL host: a window that shows the emulated screen, the keyboard as BIOS
// keystrokes, the speaker and the music on the audio device. The emulated
// clock is kept in step with real time by the pacer: at the end of every
// slice of emulated time the host shows what changed (at most once a display
// frame), queues the sound, and when the emulation has caught up with real
// time waits for the next frame or the next event, whichever comes first.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/renderer.h"
#include "pc/clock.h"
#include "pc/costs.h"
#include "replay/key_feeder.h"
#include "hosts/common/screen_shot.h"
#include "hosts/common/wav_write.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/program.h"
#include "hosts/common/idle_presents.h"
#include "hosts/common/real_time_pacer.h"
#include "hosts/common/run_host.h"
#include "replay/recording.h"
#include "hosts/sdl/event_wait.h"
#include "hosts/sdl/game_pads.h"
#include "hosts/sdl/key_map.h"
#include "hosts/sdl/lost_window.h"
#include "hosts/common/audio/volume_setting.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "pc/vga.h"

namespace {
constexpr uint64_t FrameMicros = RetracePeriodMicros;
// A program that does nothing but poll the keyboard, with nothing to show or
// to hear, need not be woken every frame: the host waits up to IdleWaitMicros
// (less than the lag the pacer gives up), then lets the emulation catch up.
// Keys that come meanwhile enter once it has caught up, at their real moment.
constexpr uint64_t IdleWaitMicros = 4 * FrameMicros;  // with up to a frame behind: 84 ms at most
constexpr int BarePolls = 1000;  // 25 emulated ms of polls with nothing between them

volatile std::sig_atomic_t quitSignal = 0;
void OnSignal(int signal) { quitSignal = signal; }

class SdlHost : public Host {
 public:
  SdlDisplay display;
  SdlAudio audio;
  GamePads pads;
  KeyFeeder script;
  std::string windowShotPath;  // DORVEX_SDL_SCREENSHOT
  std::string wavPath;         // DORVEX_WAV: what the audio device is given, from the start
  WavWriter wav;

  void Start() {
    frequency_ = SDL_GetPerformanceFrequency();
    startCounter_ = SDL_GetPerformanceCounter();
    pacer_.Start(HostMicros());
    events_.Open(display.Window());
    WatchForLostWindow(display.Window());
    display.Present();
  }

  void KeyboardFoundEmpty() override {
    const uint64_t now = EmulatedMicros();
    barePolls_ = now - lastPollAt_ == cost::KeyPressedTest ? barePolls_ + 1 : 0;
    lastPollAt_ = now;
    script.FoundEmpty(now);
  }
  void KeyboardFoundKey() override {
    barePolls_ = 0;
    script.KeyActivity();
  }
  void KeyRead() override {
    barePolls_ = 0;
    script.KeyActivity();
    idle_.KeyRead(HostMicros());
  }

  // A PC's time goes on while ReadKey waits: the clock moves frame by frame.
  // Nothing happens meanwhile, as in a bare poll loop.
  void WaitForKey() override {
    if (!script.UsedUp()) script.DeliverAtOnce();
    while (KeysWaiting() == 0) {
      barePolls_ = BarePolls;
      WaitFrameForKey();
    }
  }

  void ClockAdvanced(uint64_t now) override {
    if (pacer_.SliceEnded(now) || quitSignal) EndSlice(now);
  }

  void Shutdown(int) override {
    if (!windowShotPath.empty() && !shotTaken_) TakeWindowShot();
    audio.Finish(EmulatedMicros());
    if (wav.IsOpen() && !wav.Close())
      std::fprintf(stderr, "cannot write %s\n", wavPath.c_str());
    pads.Close();
    // A window the X server destroyed is not destroyed again: SDL would do it
    // with the X library's own error handler back, which ends the program.
    if (WindowLost()) return;
    display.Close();
    // An audio device that never finished opening is left to the process's end.
    if (!audio.Stuck()) SDL_Quit();
  }

  void TakeShot(const std::string& file) {
    TakeScriptShot(file);
    if (!windowShotPath.empty()) TakeWindowShot();
    shotTaken_ = true;
  }

 private:
  uint64_t HostMicros() const {
    const uint64_t ticks = SDL_GetPerformanceCounter() - startCounter_;
    return ticks / frequency_ * 1000000 + ticks % frequency_ * 1000000 / frequency_;
  }

  void EndSlice(uint64_t now) {
    pacer_.EndSlice(now, HostMicros());
    bool keyCame = false;
    if (HostMicros() >= nextPump_) PumpEvents(keyCame);  // a machine that cannot keep up still hears keys
    for (;;) {
      const uint64_t host = HostMicros();
      if (pads.Connected() && host >= nextPadPoll_) PollPads(keyCame);
      KeepUp(now, host);
      uint64_t wait = pacer_.WaitMicros(now, host, keyCame);
      if (wait > 0 && catchingUp_) {  // caught up: the keys that came enter now
        catchingUp_ = false;
        for (const BiosKey& k : deferred_) keyCame = PushKeystroke(k.ch, k.scan) || keyCame;
        deferred_.clear();
        wait = pacer_.WaitMicros(now, host, keyCame);
      }
      if (wait == 0 || QuitWanted()) break;
      if (Idle(keyCame)) {
        wait = std::max(wait, IdleWaitMicros);
        catchingUp_ = true;
      }
      if (pads.Connected()) wait = std::min(wait, FrameMicros);  // pads are read once a frame
      WaitForEvent(int((wait + 999) / 1000), keyCame);
    }
    if (QuitWanted()) Quit();
  }

  bool Idle(bool keyCame) const {
    // While a pad is plugged in the host wakes once a frame to read it.
    return barePolls_ >= BarePolls && !keyCame && deferred_.empty() && script.UsedUp() && audio.Silent() &&
           !display.Pending() && !pads.Connected();
  }

  // The sound queued up to where real time is, and the window shown if it changed.
  void KeepUp(uint64_t now, uint64_t host) {
    const uint64_t real = pacer_.Real(host);
    pacer_.Lean(audio.ClockLean(), real);
    audio.Produce(std::min(now, real + FrameMicros), host);
    PresentIfDue(display, pacer_, idle_, now, host);
  }

  bool QuitWanted() const { return quitSignal || windowClosed_ || WindowLost(); }

  void Quit() {
    if (quitting_) return;
    quitting_ = true;
    if (quitSignal) EndFromOutside(quitSignal == SIGINT ? RunEnd::Interrupt : RunEnd::Terminate);
    EndFromOutside(RunEnd::WindowClosed);
  }

  // One wait for the next event or the timeout, then every event that came.
  void WaitForEvent(int timeoutMs, bool& keyCame) {
    if (events_.Wait(timeoutMs)) PumpEvents(keyCame);
    nextPump_ = HostMicros() + FrameMicros;  // a wait listens to the window too
  }

  void PumpEvents(bool& keyCame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, keyCame);
    PollPads(keyCame);
    nextPump_ = HostMicros() + FrameMicros;
  }

  void PollPads(bool& keyCame) {
    for (const BiosKey& k : pads.Poll(uint32_t(HostMicros() / 1000))) keyCame = TypeLive(k) || keyCame;
    nextPadPoll_ = HostMicros() + FrameMicros;
  }

  void Handle(const SDL_Event& e, bool& keyCame) {
    if (pads.Handle(e)) return;
    switch (e.type) {
      case SDL_QUIT: windowClosed_ = true; break;
      case SDL_WINDOWEVENT: WindowEvent(e.window.event); break;
      case SDL_KEYDOWN: keyCame = KeyDown(e.key.keysym) || keyCame; break;
      case SDL_TEXTINPUT:
        if (swallowText_) {
          swallowText_ = false;
          break;
        }
        for (const BiosKey& k : MapTypedText(e.text.text)) keyCame = TypeLive(k) || keyCame;
        break;
      default: break;
    }
  }

  void WindowEvent(uint8_t event) {
    switch (event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED: display.WindowChanged(); break;
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED: display.SetVisible(false); break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED: display.SetVisible(true); break;
      default: break;
    }
  }

  // The text event that follows a key press is dropped when the press itself
  // gave the keystroke (Alt+N, a keypad digit) or belongs to the window.
  // True when a keystroke went into the buffer.
  bool KeyDown(const SDL_Keysym& k) {
    const KeyAction a = MapKeyDown(k.sym, k.scancode, k.mod);
    swallowText_ = a.kind != KeyAction::Typed;
    if (a.kind == KeyAction::ToggleFullscreen) display.ToggleFullscreen();
    if (a.kind == KeyAction::ToggleClearView) display.ToggleClearView();
    return a.kind == KeyAction::Keystroke && TypeLive(a.key);
  }

  // The first real key ends a replay there: the game goes on live. While the
  // emulation catches up after an idle wait the key waits for it.
  bool TypeLive(const BiosKey& k) {
    if (ReplayPending()) {
      StopReplay();
      std::fprintf(stderr, "replay stopped at %llu us by a key: playing live\n",
                   (unsigned long long)EmulatedMicros());
    }
    if (!catchingUp_) return PushKeystroke(k.ch, k.scan);
    if (deferred_.size() < KeyBufferSize) deferred_.push_back(k);
    return true;
  }

  void TakeWindowShot() {
    display.Present();
    if (!display.WriteWindowPng(windowShotPath))
      std::fprintf(stderr, "cannot write window screenshot %s\n", windowShotPath.c_str());
  }

  RealTimePacer pacer_;
  IdlePresents idle_;
  EventWait events_;
  uint64_t startCounter_ = 0, frequency_ = 1;
  uint64_t nextPump_ = 0;        // host time by which events are read even without a wait
  uint64_t nextPadPoll_ = 0;     // host time by which the pads are read again
  uint64_t lastPollAt_ = 0;      // emulated time of the last poll that found no key
  int barePolls_ = 0;            // polls in a row with nothing else between them
  bool catchingUp_ = false;      // after an idle wait, until the emulation has caught up
  std::vector<BiosKey> deferred_;  // keys that came meanwhile
  bool swallowText_ = false;
  bool windowClosed_ = false;
  bool quitting_ = false;
  bool shotTaken_ = false;
};

const char DesktopId[] = "org.dorvex.Dorvex";  // package/org.dorvex.Dorvex.desktop.in

// DORVEX_SDL_SCREENSHOT and DORVEX_WAV.
void Configure(SdlHost& host) {
  host.script.takeShot = [&host](const std::string& file) { host.TakeShot(file); };
  host.script.scriptEnded = [] {};  // the person at the keyboard goes on
  if (const char* shot = std::getenv("DORVEX_SDL_SCREENSHOT")) host.windowShotPath = shot;
  if (const char* wav = std::getenv("DORVEX_WAV")) {
    host.wavPath = wav;
    if (host.wav.Open(wav, SdlAudio::Rate))
      host.audio.tee = [&host](const int16_t* samples, size_t n) { host.wav.Write(samples, n); };
    else
      std::fprintf(stderr, "cannot write %s\n", wav);
  }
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

// DORVEX_SCALE: the window's opening scale (a whole number from 1 to 16; by
// default the largest that fits), or "whole" to keep the picture at whole
// scales when the window is resized, or "fit".
int ScaleSetting(ScaleMode& mode) {
  const char* text = std::getenv("DORVEX_SCALE");
  mode = ScaleMode::Fit;
  if (!text) return SdlDisplay::DefaultScale();
  if (!ParseScaleMode(text, mode)) {
    std::fprintf(stderr, "DORVEX_SCALE must be \"whole\", \"fit\" or a whole number from 1 to 16, not \"%s\"\n",
                 text);
    return SdlDisplay::DefaultScale();
  }
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return *text && !*end ? int(n) : SdlDisplay::DefaultScale();
}
bool OpenWindow(SdlHost& host) {
  ScaleMode mode;
  const int scale = ScaleSetting(mode);
  return host.display.Open(scale, mode);
}

// The window, the audio device, the signals and text input; 1 without a display.
int Open(SdlHost& host) {
  Configure(host);
  // The window's class (X11) and application id (Wayland) are the desktop
  // entry's id, so a desktop ties the window to its launcher and icon. Set in
  // the environment, they stay the player's to change.
  setenv("SDL_VIDEO_X11_WMCLASS", DesktopId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", DesktopId, 0);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are ours
  // The window surface goes straight to the window system (shared memory
  // images on X11), not through a GPU texture that is redrawn whole each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const std::string system = WindowSystem();
  if (!system.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, system.c_str());
  if (system.empty() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 ||
      !OpenWindow(host)) {
    std::fprintf(stderr, "dorvex: no display available (%s); set DORVEX_HEADLESS=1 to run without a window\n",
                 system.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : SDL_GetError());
    SDL_Quit();
    return 1;
  }
  host.audio.Open(VolumeFromEnvironment());
  if (host.pads.Open()) host.display.SetPicker(&host.pads.Input());
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  SDL_StartTextInput();
  return 0;
}
}  // namespace

int RunSdl() {
  SdlHost host;
  RunOptions options;
  options.keys = &host.script;
  options.open = [&host](KeyScript&) { return Open(host); };
  options.start = [&host] { host.Start(); };
  return RunHost(host, options);
}
