/*
 * Brings each way of ending a run together in Halt, which does the finishing work once and then
 * leaves by an exception, or by _Exit in the browser build.
 */
#include "pc/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/graph.h"
#include "pc/host.h"
#include "pc/music.h"
#include "pc/reset.h"
#include "pc/trace.h"
#include "pc/trace_file.h"

namespace {
std::vector<void (*)(int)> atHalt;
bool halting = false;
}  // namespace

void AtHalt(void (*finish)(int code)) {
  // Adding the same function again changes nothing, so it still runs once.
  if (std::find(atHalt.begin(), atHalt.end(), finish) == atHalt.end()) atHalt.push_back(finish);
}

void Halt(int code) {
  if (!halting) {
    // Set before the finishing work, so that a Halt called from inside it does not start that work
    // again.
    halting = true;
    if (TraceEnabled()) TraceEvent("Exit " + std::to_string(code));
    for (auto finish : atHalt) finish(code);
    CurrentHost().Shutdown(code);
    CloseTraceFile();
  }
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef __EMSCRIPTEN__
  // The browser build is made without catching exceptions: the runtime's exit
  // hands the code to the page.
  std::_Exit(code);
#else
  throw ProgramHalted{code};
#endif
}

void ResetHalt() {
  atHalt.clear();
  halting = false;
}

void RunError(int code, const std::string& where, const std::string& detail) {
  ConsoleWriteLn("Runtime error " + std::to_string(code) + " at " + where);
  if (!detail.empty()) ConsoleWriteLn(detail);
  Halt(code);
}

void GraphicsNotInitialized() {
  ConsoleWriteLn("BGI Error: Graphics not initialized (use InitGraph)");
  Halt(1);
}

void EndLikeQuitItem() {
  // Both steps come before Halt so that their trace events precede "Exit 0".
  if (GraphicsOpen()) CloseGraph();
  if (MusicPlaying()) MusicStop();
  Halt(0);
}
