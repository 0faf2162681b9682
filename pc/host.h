// The seam between the emulated PC and whatever shows it to someone. A host
// feeds keys, keeps time, shows the screen and plays or records the sound; the
// machine calls the hooks below from inside the program, and the game never
// sees them. The hosts: headless (tests, replays), the SDL window, the
// browser page and make_video (hosts/headless, hosts/sdl, hosts/web,
// hosts/video).
//
// Porting DORVEX to something new:
// - Derive from Host and implement WaitForKey, the one hook without a default;
//   override the others you need. Hooks run on the program's thread, in the
//   middle of the program: keep them short, call only pc/ and the host's own
//   code, and never call Random or change what the game drew or logged.
// - Start the program through RunHost (hosts/common/run_host.h), which reads
//   the replay settings, loads the key script, installs the host, runs the
//   program and returns its exit code when it halts. Return that from main.
// - Show the screen with a FrameComposer (hosts/common/frame_composer.h): it
//   reads the changed tiles, the DAC and, while the graphics are closed, the
//   text screen. Play the sound through an AudioRenderer (audio/renderer.h).
// - A host that keeps real time paces the clock with RealTimePacer
//   (hosts/common/real_time_pacer.h) from ClockAdvanced; one that does not lets
//   the clock run and names the next moment it cares about with WakeHostAt.
// - End a run from outside (a closed window, a signal) with EndFromOutside
//   (replay/recording.h) from a hook, never from another thread or a signal
//   handler: a handler sets a flag and calls WakeHostNow.
#pragma once
#include <cstdint>

class Host {
 public:
  virtual ~Host() = default;
  // KeyPressed found the buffer empty (a key script's next key may enter).
  virtual void KeyboardFoundEmpty() {}
  // KeyPressed found a key waiting.
  virtual void KeyboardFoundKey() {}
  // A key was read from the buffer.
  virtual void KeyRead() {}
  // ReadKey on an empty buffer: make a key arrive, wait for one with
  // WaitFrameForKey (pc/key_buffer.h), or end the program with Halt.
  virtual void WaitForKey() = 0;
  // The emulated clock moved on: at every move from the moment named with
  // WakeHostAt (pc/clock.h) on, or at all of them if none was named. Called
  // often; keep it cheap. A real-time host waits here.
  virtual void ClockAdvanced(uint64_t nowMicros) { (void)nowMicros; }
  // Graphics opened or closed (the text screen shows while they are closed).
  virtual void DisplayModeChanged(bool graphics) { (void)graphics; }
  // A save of the player register or the sound setting file has completed
  // (the browser host writes its storage back then).
  virtual void FileSaved() {}
  // Called once by Halt, after the trace's last event and the files' and the
  // recording's finishing work, before the trace is closed and the program
  // unwinds to RunHost: finish the sound and the window here.
  virtual void Shutdown(int exitCode) { (void)exitCode; }
};

// The host the machine calls; none (nullptr) means one that types nothing.
void SetHost(Host* host);
Host& CurrentHost();

// Entry points of the hosts (each returns the exit code).
int RunHeadless();
int RunSdl();
int RunWeb();

// Ends the run as the main menu's quit item does: graphics closed, music
// stopped if it was started, exit code 0. Hosts call it for a closed window,
// SIGINT and SIGTERM (from a hook, on the program's thread).
[[noreturn]] void EndLikeQuitItem();
