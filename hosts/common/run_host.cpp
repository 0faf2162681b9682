#include "hosts/common/run_host.h"

#include <utility>

#include "audio/renderer.h"
#include "files/files.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/frame_composer.h"
#include "pc/program.h"
#include "pc/reset.h"
#include "replay/recording.h"
#include "replay/replay_settings.h"

void ResetRooms() {
  ResetReplay();  // first: it closes a recording and leaves a replay's directory
  ResetMachine();
  ResetFiles();
  ResetShownScreen();
  ResetProgram();
}

int RunHost(Host& host, const RunOptions& options) {
  ResetRooms();
  KeyScript script;
  if (!ReadReplaySettings(script) || !ReadViewSetting()) {
    if (options.refused) options.refused();
    return 98;
  }
  if (options.open)
    if (const int code = options.open(script)) return code;
  if (options.keys) options.keys->Load(std::move(script));
  SetSoundEventLogsBounded(true);  // the logs keep only what the host's renderer has yet to read
  SetHost(&host);
  if (options.start) options.start();
  int code = 0;
  try {
    RunProgram();
    Halt(0);
  } catch (const ProgramHalted& halted) {
    code = halted.code;
  }
  SetHost(nullptr);
  if (options.end) code = options.end(code);
  LeaveReplayDir();  // the host goes on where it started
  return code;
}
