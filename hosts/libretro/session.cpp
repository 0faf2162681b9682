#include "hosts/libretro/session.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "audio/renderer.h"
#include "files/files.h"
#include "hosts/common/clear_view.h"
#include "hosts/common/frame_composer.h"
#include "hosts/common/run_host.h"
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

class CoreHost : public Host {
 public:
  FrameStepper* stepper = nullptr;
  uint64_t frameEnd = 0;   // the emulated moment the frame being run ends at
  bool stopWanted = false;  // the frontend unloads the game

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

 private:
  bool ending_ = false;
};

bool SameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The file of that name in dir under whichever spelling it has ("" for none).
std::string Spelling(const std::string& dir, const std::string& name) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (SameName(e->d_name, name.c_str())) found = e->d_name;
    closedir(d);
  }
  return found;
}

// The starting files of a recording, laid out in the game directory as the
// recorded run found them (every other spelling of the name removed first). A
// file of the player's that differs from the state's is kept under the same
// name with Session::ReplacedSuffix, the last one replaced.
bool LayOutStartingFiles(const std::string& dir, const RecordingHeader& header) {
  for (const auto& [name, bytes] : header.files) {
    for (std::string there; !(there = Spelling(dir, name)).empty();) {
      const std::string path = dir + "/" + there;
      std::string now;
      const bool read = ReadWholeRegularFile(path, MaxRecordingBytes, now);
      if (read && !now.empty() && !(bytes && now == *bytes) && !WriteWholeFile(path + Session::ReplacedSuffix, now, false))
        return false;
      if (unlink(path.c_str()) != 0) return false;
    }
    if (bytes && !WriteWholeFile(dir + "/" + name, *bytes, true)) return false;
  }
  return true;
}

// The sound of a session played without being heard, rendered a second at a
// time up to `micros` and let go.
void RenderAway(AudioRenderer& renderer, uint64_t micros) {
  std::vector<int16_t> scrap;
  for (uint64_t end = renderer.PositionMicros() + 1000000;; end += 1000000) {
    scrap.clear();
    renderer.RenderUntil(std::min(end, micros), scrap);
    if (end >= micros) return;
  }
}
}  // namespace

uint64_t SessionFrameMicros(uint64_t frame) { return frame * 1000000 / SessionFramesPerSecond; }

struct Session::Machine {
  explicit Machine(const SessionSettings& s, KeyScript* script) : settings(s) {
    host.stepper = &stepper;
    if (script) replay = std::move(*script);
  }

  SessionSettings settings;
  std::optional<KeyScript> replay;  // a state's recording, played from the start
  CoreHost host;
  FrameComposer composer{PixelFormat{16, 8, 0, 0}};
  std::unique_ptr<AudioRenderer> renderer;
  std::vector<int16_t> samples;
  std::vector<BiosKey> typed;
  int exitCode = 0;
  FrameStepper stepper{[this] { Play(); }};  // last: its thread goes first

  void Play() {
    SetParams(settings.args);
    SetInstalledDataDir(settings.dataDir);
    RunOptions options;
    options.open = [this](KeyScript& script) { return Open(script); };
    exitCode = RunHost(host, options);
  }

  // After RunHost has put the rooms back and read the settings: the seed, the
  // view, the sound and the session's recording (or the state's replay).
  int Open(const KeyScript& script) {
    if (script.header.version != 0 || !script.items.empty()) {
      std::fprintf(stderr, "the core plays the keys its frontend gives; unset DORVEX_KEYS\n");
      return 98;
    }
    if (Recording()) {
      std::fprintf(stderr, "the core records into %s; DORVEX_RECORD is not used\n", RecordingName);
      ResetRecording();
    }
    const uint32_t seed = settings.seed ? *settings.seed : SeedOverridden() ? SeedOverride() : TimeOfDaySeed();
    SetSeedOverride(seed);
    if (settings.clearView) SetClearView(*settings.clearView);
    renderer = std::make_unique<AudioRenderer>(SessionSampleRate);
    if (!StartRecording(RecordingName, seed)) std::perror(RecordingName);
    if (replay) StartReplay(std::move(*replay), {}, {});
    replay.reset();
    return 0;
  }

  // The sound up to the end of `frame`; silence for the time after the program ended.
  void Render(uint64_t frame) {
    samples.clear();
    if (renderer) renderer->RenderUntil(std::min(SessionFrameMicros(frame), EmulatedMicros()), samples);
    const uint64_t due = frame * SessionSampleRate / SessionFramesPerSecond;
    sent += samples.size();
    if (sent < due) samples.resize(samples.size() + (due - sent), 0);
    sent = std::max(sent, due);
  }
  uint64_t sent = 0;  // samples handed over so far
};

Session::Session(const SessionSettings& settings) : Session(settings, nullptr, 0) {}

Session::Session(const SessionSettings& s, KeyScript* replay, uint64_t toFrame)
    : machine_(std::make_unique<Machine>(s, replay)), gameDir_(s.gameDir) {
  InDirectory in(gameDir_);
  Machine& m = *machine_;
  if (!replay) {
    // The program starts (its settings read, its recording begun) and stops
    // at its first tick: a state can be taken before the first frame.
    m.stepper.Step();
    return;
  }
  // Played to the state's frame in one turn, without frames on the way; the
  // sound up to the frame before is rendered and let go.
  frames_ = toFrame;
  m.host.frameEnd = SessionFrameMicros(toFrame);
  m.stepper.Step();
  if (ReplayPending()) std::fprintf(stderr, "the state's keys did not all enter by its moment\n");
  m.composer.Update();
  if (m.renderer && toFrame > 0) {
    RenderAway(*m.renderer, std::min(SessionFrameMicros(toFrame - 1), EmulatedMicros()));
    m.sent = (toFrame - 1) * SessionSampleRate / SessionFramesPerSecond;
  }
  m.Render(toFrame);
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
int Session::ExitCode() const { return machine_->exitCode; }
const uint32_t* Session::Pixels() const { return machine_->composer.Pixels(); }
const std::vector<int16_t>& Session::Samples() const { return machine_->samples; }

std::string Session::SaveState() const {
  if (Ended()) return {};
  std::string recording;
  if (!ReadWholeRegularFile(gameDir_ + "/" + RecordingName, MaxRecordingBytes, recording)) return {};
  return StateHeader + std::to_string(frames_) + " bytes " + std::to_string(recording.size()) + "\n" + recording;
}

namespace {
// A state's frame and recording; false with the reason for anything else.
bool ReadState(const std::string& state, uint64_t& frame, KeyScript& script, std::string& why) {
  const size_t lineEnd = state.find('\n');
  if (state.rfind(StateHeader, 0) != 0 || lineEnd == std::string::npos) {
    why = "not a DORVEX state";
    return false;
  }
  // The recording's length: a state cut short (a frontend's buffer, a file)
  // would otherwise replay as a game with fewer keys.
  unsigned long long bytes = 0;
  int used = 0;
  const std::string line = state.substr(sizeof StateHeader - 1, lineEnd - (sizeof StateHeader - 1));
  if (std::sscanf(line.c_str(), "%" SCNu64 " bytes %llu%n", &frame, &bytes, &used) != 2 ||
      size_t(used) != line.size() || bytes != state.size() - lineEnd - 1) {
    why = "the state is damaged or cut short";
    return false;
  }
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
