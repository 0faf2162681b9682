// Program end and the run-time library's error reports.
#pragma once
#include <string>

// Ends the program with an exit code; the host finishes its trace, WAV and window first.
[[noreturn]] void Halt(int code);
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
