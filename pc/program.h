// Program end and the run-time library's error reports.
#pragma once
#include <string>

// Ends the program with an exit code; the host finishes its trace, WAV and
// window first. The end unwinds the program's loops as a ProgramHalted, which
// RunHost (hosts/common/run_host.h) catches, so the process ends through main
// (in the browser, where the page restarts the program, the process ends here).
[[noreturn]] void Halt(int code);
struct ProgramHalted {
  int code;
};
// Work to finish before the program ends (an unfinished save to remove, a
// recording to close), added by the rooms that have it; each runs once, in
// the order added, before the host's Shutdown.
void AtHalt(void (*finish)(int code));

// "Runtime error <code> at <where>" on the text console, exit code <code>; a
// detail (the file and the reason) follows on a line of its own.
[[noreturn]] void RunError(int code, const std::string& where, const std::string& detail = "");

// The graphics library's report for drawing while the graphics are closed.
[[noreturn]] void GraphicsNotInitialized();

// The game's entry point, called by the host once the machine is set up.
void RunProgram();
// The game's variables as they stand when the process starts (defined by the
// game, as RunProgram is), so that the program can run again.
void ResetProgram();
