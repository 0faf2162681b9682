// One load of the game in the core: the game's loops on their own thread, one
// 1/60 s frame of emulated time per RunFrame, the frame composed as XRGB8888
// and the frame's sound at 44,100 Hz. The game's files live in the game
// directory (the frontend's save directory), and every key that enters the
// keyboard buffer is recorded there, so that a state is the recording so far.
// The game's state is the program's, so one session exists at a time; each
// starts the program afresh (RunHost puts every room back first).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/key_table.h"
#include "replay/key_script.h"

struct SessionSettings {
  std::vector<std::string> args;  // the game's command line ("v", "2", "h", "e")
  std::string gameDir;            // DORVEX.dat, dorvex.cfg, the session's recording
  std::string dataDir;            // dorvex.tek, dorvex.log, dorvex.mod
  std::optional<uint32_t> seed;   // else DORVEX_SEED's, else one from the clock, as the game takes it
  std::optional<bool> clearView;  // the view option; none: DORVEX_VIEW's
};

constexpr int SessionSampleRate = 44100;
constexpr int SessionFramesPerSecond = 60;
uint64_t SessionFrameMicros(uint64_t frame);  // the emulated moment frame `frame` ends at

class Session {
 public:
  explicit Session(const SessionSettings& settings);
  ~Session();  // ends a run that goes on as a closed window would
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A keystroke for the keyboard buffer at the start of the next frame.
  void Type(BiosKey key);
  // Runs the emulated PC for one more frame and composes it.
  void RunFrame();
  bool Ended() const;
  int ExitCode() const;
  uint64_t Frames() const { return frames_; }

  const uint32_t* Pixels() const;              // 640 x 480, XRGB8888
  const std::vector<int16_t>& Samples() const;  // the last frame's sound, mono

  // The state: a header line ("DORVEX state 1 frame N bytes M", M the
  // recording's length), then the recording so far.
  std::string SaveState() const;
  // Whether a state can be loaded (else why not).
  static bool IsState(const std::string& state, std::string& why);
  // A session that plays the state's recording to its frame at once. The
  // game directory's files are put back as the recording found them first (a
  // player file or setting they replace is kept beside them, see
  // ReplacedSuffix), so that the replay ends with them as they were at the
  // state's moment.
  static std::unique_ptr<Session> FromState(const std::string& state, const SessionSettings& settings,
                                            std::string& why);
  static constexpr const char* ReplacedSuffix = ".before-state";

 private:
  struct Machine;
  Session(const SessionSettings& settings, KeyScript* replay, uint64_t toFrame);

  std::unique_ptr<Machine> machine_;
  std::string gameDir_;
  uint64_t frames_ = 0;
};
