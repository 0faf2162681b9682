#include "hosts/libretro/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "audio/renderer.h"
#include "files/files.h"
#include "hosts/common/frame_composer.h"
#include "hosts/libretro/frame_stepper.h"
#include "pc/clock.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/params.h"
#include "pc/program.h"
#include "pc/random.h"
#include "replay/recording.h"

namespace {
constexpr char RecordingName[] = "dorvex-session.keys";
constexpr char StateHeader[] = "DORVEX state 1 frame ";
constexpr size_t MaxRecordingBytes = 256u << 20;

// Work of the session happens in the game directory, so that the game finds
// its files as it would in the current directory; the frontend gets its own
// current directory back afterwards.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (chdir(dir.c_str()) != 0) std::perror(dir.c_str());
  }
  ~InDirectory() {
    if (saved_ < 0) return;
    if (fchdir(saved_) != 0) std::perror("back to the frontend's directory");
    close(saved_);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  int saved_;
};

// Thrown by Shutdown to unwind the game's loops to the thread's top.
struct RunEnded {
  int code;
};

class CoreHost : public Host {
 public:
  FrameStepper* stepper = nullptr;
  uint64_t frameEnd = 0;   // the emulated moment the frame being run ends at
  bool stopWanted = false;  // the frontend unloads the game
  int exitCode = 0;

  // A PC's time goes on while ReadKey waits; keys come at the frames' starts.
  void WaitForKey() override {
    while (KeysWaiting() == 0) WaitFrameForKey();
  }

  // At the end of the frame the turn goes back to the frontend; a long Delay
  // spans several frames, each shown as the screen stands.
  void ClockAdvanced(uint64_t now) override {
    while (now >= frameEnd && !stopWanted) stepper->Yield();
    if (stopWanted && !ending_) {
      ending_ = true;
      EndFromOutside(RunEnd::WindowClosed);
    }
    WakeHostAt(frameEnd);
  }

  void Shutdown(int code) override {
    exitCode = code;
    throw RunEnded{code};
  }

 private:
  bool ending_ = false;
};

bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The starting files of a recording, laid out in the game directory as the
// recorded run found them (every other spelling of the name removed first).
bool LayOutStartingFiles(const std::string& dir, const RecordingHeader& header) {
  for (const auto& [name, bytes] : header.files) {
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (SameName(e->d_name, name.c_str())) unlink((dir + "/" + e->d_name).c_str());
      closedir(d);
    }
    if (bytes && !(std::ofstream(dir + "/" + name, std::ios::binary) << *bytes)) return false;
  }
  return true;
}
}  // namespace

uint64_t SessionFrameMicros(uint64_t frame) { return frame * 1000000 / SessionFramesPerSecond; }

struct Session::Machine {
  CoreHost host;
  FrameComposer composer{PixelFormat{16, 8, 0, 0}};
  std::unique_ptr<AudioRenderer> renderer;
  std::vector<int16_t> samples;
  std::vector<BiosKey> typed;
  FrameStepper stepper{[this] { Play(); }};  // last: its thread goes first

  Machine() { host.stepper = &stepper; }

  void Play() {
    SetHost(&host);
    try {
      RunProgram();
      Halt(0);
    } catch (const RunEnded&) {
    }
    SetHost(nullptr);
  }

  // The sound up to the end of `frame`; silence for the time after the program ended.
  void Render(uint64_t frame) {
    samples.clear();
    renderer->RenderUntil(std::min(SessionFrameMicros(frame), EmulatedMicros()), samples);
    const uint64_t due = frame * SessionSampleRate / SessionFramesPerSecond;
    sent += samples.size();
    if (sent < due) samples.resize(samples.size() + (due - sent), 0);
    sent = std::max(sent, due);
  }
  uint64_t sent = 0;  // samples handed over so far
};

Session::Session(const SessionSettings& settings) : Session(settings, nullptr, 0) {}

Session::Session(const SessionSettings& s, KeyScript* replay, uint64_t toFrame)
    : machine_(std::make_unique<Machine>()), gameDir_(s.gameDir) {
  InDirectory in(gameDir_);
  SetParams(s.args);
  SetInstalledDataDir(s.dataDir);
  const uint32_t seed = s.seed ? *s.seed : TimeOfDaySeed();
  SetSeedOverride(seed);
  SetSoundEventLogsBounded(true);
  machine_->renderer = std::make_unique<AudioRenderer>(SessionSampleRate);
  if (!StartRecording(RecordingName, seed)) std::perror(RecordingName);
  if (!replay) return;
  // Played to the state's frame in one turn, without frames or sound on the way.
  StartReplay(std::move(*replay), {}, {});
  frames_ = toFrame;
  machine_->host.frameEnd = SessionFrameMicros(toFrame);
  machine_->stepper.Step();
  machine_->composer.Update();
  machine_->Render(toFrame);
}

Session::~Session() {
  InDirectory in(gameDir_);
  machine_->host.stopWanted = true;
  while (!machine_->stepper.Finished()) machine_->stepper.Step();
}

void Session::Type(BiosKey key) { machine_->typed.push_back(key); }

void Session::RunFrame() {
  Machine& m = *machine_;
  if (m.stepper.Finished()) {
    m.Render(++frames_);
    return;
  }
  InDirectory in(gameDir_);
  if (frames_ > 0) {  // keys enter once the program runs
    for (const BiosKey& k : m.typed) PushKeystroke(k.ch, k.scan);
    m.typed.clear();
  }
  m.host.frameEnd = SessionFrameMicros(++frames_);
  m.stepper.Step();
  m.composer.Update();
  m.Render(frames_);
}

bool Session::Ended() const { return machine_->stepper.Finished(); }
int Session::ExitCode() const { return machine_->host.exitCode; }
const uint32_t* Session::Pixels() const { return machine_->composer.Pixels(); }
const std::vector<int16_t>& Session::Samples() const { return machine_->samples; }

std::string Session::SaveState() const {
  if (Ended()) return {};
  std::string recording;
  if (!ReadWholeRegularFile(gameDir_ + "/" + RecordingName, MaxRecordingBytes, recording)) return {};
  return StateHeader + std::to_string(frames_) + "\n" + recording;
}

namespace {
// A state's frame and recording; false with the reason for anything else.
bool ReadState(const std::string& state, uint64_t& frame, KeyScript& script, std::string& why) {
  const size_t lineEnd = state.find('\n');
  if (state.rfind(StateHeader, 0) != 0 || lineEnd == std::string::npos) {
    why = "not a DORVEX state";
    return false;
  }
  frame = std::strtoull(state.c_str() + sizeof StateHeader - 1, nullptr, 10);
  script = ParseKeyScript(state.substr(lineEnd + 1));
  const bool ended = std::any_of(script.items.begin(), script.items.end(),
                                 [](const ScriptItem& i) { return i.kind == ScriptItem::End; });
  if (!script.error.empty()) why = script.error;
  else if (script.header.version != RecordingVersion || !script.header.seed || ended)
    why = "the state's recording is not one of a run that goes on";
  return why.empty();
}
}  // namespace

bool Session::IsState(const std::string& state, std::string& why) {
  uint64_t frame;
  KeyScript script;
  return ReadState(state, frame, script, why);
}

std::unique_ptr<Session> Session::FromState(const std::string& state, const SessionSettings& settings,
                                            std::string& why) {
  uint64_t frame;
  KeyScript script;
  if (!ReadState(state, frame, script, why)) return nullptr;
  if (!LayOutStartingFiles(settings.gameDir, script.header)) {
    why = "cannot lay out the state's starting files in " + settings.gameDir;
    return nullptr;
  }
  SessionSettings s = settings;
  s.args = script.header.args;
  s.seed = script.header.seed;
  return std::unique_ptr<Session>(new Session(s, &script, frame));
}
