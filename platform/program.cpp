/*
 * Gathers the ways the program ends. The error exits print their message and the quit path closes
 * graphics and music, then each goes through Halt, which does the shared cleanup and does not
 * return.
 */
#include "platform/program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/console.h"
#include "platform/files_internal.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/music.h"
#include "platform/recording.h"
#include "platform/trace.h"
#include "platform/trace_file.h"

void Halt(int code) {
  static bool halting = false;
  // If a cleanup step calls Halt again, the nested call skips straight to the exit instead of
  // repeating the cleanup.
  if (!halting) {
    halting = true;
    RemoveUnfinishedFiles();
    if (TraceEnabled()) TraceEvent("Exit " + std::to_string(code));
    FinishRecording(code);
    CurrentHost().Shutdown(code);
    CloseTraceFile();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no static destructors or atexit handlers.
  std::_Exit(code);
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
  if (GraphicsOpen()) CloseGraph();
  if (MusicPlaying()) MusicStop();
  Halt(0);
}
