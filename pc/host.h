// A host shows the emulated PC to someone: it feeds keys, keeps time and plays
// or records the sound. The SDL host is for people, the headless host for tests
// and replays. The platform calls these hooks; the game never sees them.
#pragma once
#include <cstdint>

class Host {
 public:
  virtual ~Host() = default;
  // KeyPressed found the buffer empty.
  virtual void KeyboardFoundEmpty() {}
  // KeyPressed found a key waiting.
  virtual void KeyboardFoundKey() {}
  // A key was read from the buffer.
  virtual void KeyRead() {}
  // ReadKey on an empty buffer: make a key arrive (or end the program).
  virtual void WaitForKey() = 0;
  // The emulated clock moved on (called often; keep it cheap).
  virtual void ClockAdvanced(uint64_t nowMicros) { (void)nowMicros; }
  // Graphics opened or closed (the text screen shows while they are closed).
  virtual void DisplayModeChanged(bool graphics) { (void)graphics; }
  // A save of the player register or the sound setting file has completed
  // (the browser host writes its storage back then).
  virtual void FileSaved() {}
  // Called once by Halt before the process ends.
  virtual void Shutdown(int exitCode) { (void)exitCode; }
};

void SetHost(Host* host);
Host& CurrentHost();

// Entry points of the two hosts (each returns the exit code).
int RunHeadless();
int RunSdl();

// Ends the run as the main menu's quit item does: graphics closed, music
// stopped if it was started, exit code 0. Hosts call it for a closed window,
// SIGINT and SIGTERM (from the main thread).
[[noreturn]] void EndLikeQuitItem();
