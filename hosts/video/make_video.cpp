// make_video: plays a key script or a recording headless, as the headless host
// would, and writes a video of the screen and the sound at the game's own pace
// (60 frames a second of emulated time, the sound sample-exact beside them)
// through ffmpeg, as MP4: H.264 with full 4:4:4 colour, or lossless RGB.
//
//   make_video [--scale N] [--from S] [--to S] [--lossless] SCRIPT OUT.mp4 [GAME OPTIONS...]
//
// The span is in emulated seconds; without --to the video ends with the run
// (or when the script is used up). A plain key script plays in a scratch copy
// of the current directory's dorvex.dat and dorvex.cfg; DORVEX_SEED is honoured.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/renderer.h"
#include "pc/clock.h"
#include "files/files.h"
#include "hosts/common/frame_composer.h"
#include "replay/key_feeder.h"
#include "hosts/common/run_host.h"
#include "hosts/common/screen_shot.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/params.h"
#include "pc/program.h"

namespace {
constexpr int SampleRate = 44100;
constexpr int FramesPerSecond = 60;
constexpr size_t FrameBytes = size_t(FrameComposer::Width) * FrameComposer::Height * 4;

struct Options {
  int scale = 2;
  double from = 0;
  std::optional<double> to;
  bool lossless = false;
  std::string script, out;
  std::vector<std::string> gameArgs;
};

// Whether the process has ended (without reaping it).
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Writes blocks to a pipe on a thread of its own, so that ffmpeg may read its
// two inputs in whatever order it likes without blocking the other. We hold
// the pipe open for reading too (so no open waits), so a write would never
// learn that ffmpeg has gone: the writer looks before each write.
class PipeWriter {
 public:
  PipeWriter(int fd, size_t maxQueued, pid_t reader)
      : fd_(fd), max_(maxQueued), reader_(reader), thread_([this] { Run(); }) {}
  bool Failed() const { return failed_; }
  void Write(std::vector<uint8_t> block) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < max_ || failed_; });
    queue_.push_back(std::move(block));
    ready_.notify_one();
  }
  bool Close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      ready_.notify_one();
    }
    thread_.join();
    close(fd_);
    return !failed_;
  }

 private:
  void Run() {
    for (;;) {
      std::vector<uint8_t> block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        block = std::move(queue_.front());
        queue_.pop_front();
        room_.notify_one();
      }
      for (size_t at = 0; at < block.size() && !failed_;) {
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 250) <= 0) {
          if (Ended(reader_)) Fail();
          continue;
        }
        const ssize_t n = write(fd_, block.data() + at, block.size() - at);
        if (n > 0) at += size_t(n);
        else if (errno != EINTR && errno != EAGAIN) Fail();
      }
    }
  }

  void Fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    queue_.clear();
    room_.notify_all();
  }

  int fd_;
  size_t max_;
  pid_t reader_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::vector<uint8_t>> queue_;
  bool closing_ = false;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

uint64_t FrameMicros(uint64_t frame) { return frame * 1000000 / FramesPerSecond; }

class VideoHost : public Host {
 public:
  KeyFeeder keys;

  void Begin(const Options& o, int videoFd, int audioFd, pid_t ffmpeg, std::string pipesDir) {
    pipesDir_ = std::move(pipesDir);
    firstFrame_ = uint64_t(o.from * FramesPerSecond + 1e-9);
    nextFrame_ = firstFrame_;
    fromSample_ = FrameMicros(firstFrame_) * SampleRate / 1000000;
    endMicros_ = o.to ? uint64_t(*o.to * 1e6 + 0.5) : UINT64_MAX;
    untilEnd_ = !o.to;
    ffmpeg_ = ffmpeg;
    video_.emplace(videoFd, 16, ffmpeg);
    audio_.emplace(audioFd, 1u << 20, ffmpeg);
  }

  void KeyboardFoundEmpty() override { keys.FoundEmpty(EmulatedMicros()); }
  void KeyboardFoundKey() override { keys.KeyActivity(); }
  void KeyRead() override { keys.KeyActivity(); }

  // Used up, the run waits as a PC does until the span is over.
  void WaitForKey() override {
    if (!keys.UsedUp()) keys.DeliverAtOnce();
    while (KeysWaiting() == 0) WaitFrameForKey();
  }

  void ScriptUsedUp() {
    if (untilEnd_) Halt(0);
  }

  void ClockAdvanced(uint64_t now) override {
    if (finishing_) return;
    if (video_->Failed() || audio_->Failed()) Halt(0);  // ffmpeg gave up: no use playing on
    if (now >= FrameMicros(nextFrame_)) CatchUp(std::min(now, endMicros_));
    if (now >= endMicros_) Halt(0);
  }

  void Shutdown(int) override {
    finishing_ = true;
    CatchUp(std::min(EmulatedMicros(), endMicros_));
  }

  // After the run: the video's end, and the tool's exit code (1 when ffmpeg failed).
  int Finish(int exitCode) {
    const bool written = video_->Close() & audio_->Close();
    int status = 0;
    waitpid(ffmpeg_, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(pipesDir_, ignored);
    if (!playDir_.empty()) std::filesystem::remove_all(playDir_, ignored);
    const bool ok = written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exitCode != 0) std::fprintf(stderr, "make_video: the run ended with exit code %d\n", exitCode);
    std::fprintf(stderr, "make_video: %llu frames%s\n", (unsigned long long)(nextFrame_ - firstFrame_),
                 ok ? "" : "; ffmpeg failed");
    return ok ? 0 : 1;
  }

 private:
  // The frames whose moment has come show the screen as it is now; the sound
  // is rendered up to now.
  void CatchUp(uint64_t now) {
    bool composed = false;
    while (FrameMicros(nextFrame_) <= now && FrameMicros(nextFrame_) < endMicros_) {
      if (!composed) composer_.Update();
      composed = true;
      if (nextFrame_ >= firstFrame_) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(composer_.Pixels());
        video_->Write(std::vector<uint8_t>(bytes, bytes + FrameBytes));
      }
      ++nextFrame_;
    }
    samples_.clear();
    renderer_.RenderUntil(now, samples_);
    if (finishing_) renderer_.RenderEnding(samples_);  // 5 ms more, falling to zero, as the WAV ends
    std::vector<uint8_t> pcm;
    for (int16_t s : samples_) {
      if (sample_++ < fromSample_) continue;
      pcm.push_back(uint8_t(uint16_t(s)));
      pcm.push_back(uint8_t(uint16_t(s) >> 8));
    }
    if (!pcm.empty()) audio_->Write(std::move(pcm));
  }

  FrameComposer composer_;
  AudioRenderer renderer_{SampleRate};
  std::vector<int16_t> samples_;
  std::optional<PipeWriter> video_, audio_;
  uint64_t firstFrame_ = 0, nextFrame_ = 0, fromSample_ = 0, sample_ = 0;
  uint64_t endMicros_ = UINT64_MAX;
  bool untilEnd_ = true, finishing_ = false;
  pid_t ffmpeg_ = -1;
  std::string pipesDir_;

 public:
  std::string playDir_;  // a scratch directory of our own, removed at the end
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "make_video: %s\nusage: make_video [--scale N] [--from S] [--to S] [--lossless] "
               "SCRIPT OUT.mp4 [GAME OPTIONS...]\n", why);
  std::exit(2);
}

double Seconds(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (!*text || *end || !(v >= 0) || v > 1e6) Usage("a span is a number of emulated seconds");
  return v;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const std::string flag = argv[i];
    if (flag == "--lossless") {
      o.lossless = true;
      continue;
    }
    if (i + 1 >= argc) Usage("an option without its value");
    const char* value = argv[++i];
    if (flag == "--scale") {
      char* end = nullptr;
      const long n = std::strtol(value, &end, 10);
      if (*end || n < 1 || n > 8) Usage("the scale is a whole number from 1 to 8");
      o.scale = int(n);
    } else if (flag == "--from") {
      o.from = Seconds(value);
    } else if (flag == "--to") {
      o.to = Seconds(value);
    } else {
      Usage("unknown option");
    }
  }
  if (argc - i < 2) Usage("a script and an output file are needed");
  o.script = argv[i];
  o.out = argv[i + 1];
  for (i += 2; i < argc; ++i) o.gameArgs.push_back(argv[i]);
  if (o.to && *o.to <= o.from) Usage("the span ends before it starts");
  return o;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// A plain script plays in a copy of the current directory's starting files.
bool EnterScratchCopy(KeyScript& keys) {
  std::string pattern = "/tmp/dorvex-video-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  for (const char* name : {"dorvex.dat", "dorvex.cfg"}) {
    std::string bytes;
    if (ReadWholeRegularFile(ResolveFileName(name), SIZE_MAX, bytes))
      std::ofstream(pattern + "/" + name, std::ios::binary) << bytes;
  }
  for (std::string& shot : keys.shotFiles) shot = Absolute(shot);
  return chdir(pattern.c_str()) == 0;
}

// The tool lives in the build tree's tools/, the data files it was built with beside it.
void FindDataFiles() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/')) + "/../data";
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) SetInstalledDataDir(dir);
}

pid_t StartFfmpeg(const Options& o, const std::string& videoFifo, const std::string& audioFifo) {
  const std::string scale = "scale=iw*" + std::to_string(o.scale) + ":ih*" + std::to_string(o.scale) +
                            ":flags=neighbor" + (o.lossless ? "" : ":out_color_matrix=bt709:out_range=tv");
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "640x480", "-framerate", std::to_string(FramesPerSecond),
      "-thread_queue_size", "8", "-probesize", "32", "-analyzeduration", "0", "-i", videoFifo,
      "-f", "s16le", "-ar", std::to_string(SampleRate), "-ac", "1",
      "-thread_queue_size", "1024", "-probesize", "32", "-analyzeduration", "0", "-i", audioFifo,
      "-vf", scale};
  const std::vector<std::string> coding =
      o.lossless ? std::vector<std::string>{"-c:v", "libx264rgb", "-crf", "0", "-preset", "veryfast",
                                            "-c:a", "flac", "-strict", "-2"}
                 : std::vector<std::string>{"-c:v", "libx264", "-pix_fmt", "yuv444p", "-crf", "10", "-preset",
                                            "veryfast", "-colorspace", "bt709", "-color_primaries", "bt709",
                                            "-color_trc", "bt709", "-c:a", "aac", "-b:a", "192k"};
  args.insert(args.end(), coding.begin(), coding.end());
  // More encoder threads than this only cost memory (about 1 GB at 15) on a busy machine.
  args.insert(args.end(), {"-threads", "4", "-movflags", "+faststart", o.out});
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp("ffmpeg", argv.data());
  std::fprintf(stderr, "make_video: cannot run ffmpeg: %s\n", std::strerror(errno));
  _exit(127);
}

// The scratch copy for a plain script, the pipes and ffmpeg.
int Open(VideoHost& host, const Options& o, KeyScript& keys) {
  if (keys.header.version == 0 && !EnterScratchCopy(keys)) {
    std::fprintf(stderr, "make_video: cannot make a scratch directory\n");
    return 98;
  }
  if (keys.header.version == 0 || !std::getenv("DORVEX_REPLAY_DIR"))
    host.playDir_ = std::filesystem::current_path().string();
  // The pipes are opened for reading and writing so that neither open waits for ffmpeg.
  char dir[] = "/tmp/dorvex-video-pipes-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string videoFifo = std::string(dir) + "/video", audioFifo = std::string(dir) + "/audio";
  if (mkfifo(videoFifo.c_str(), 0600) != 0 || mkfifo(audioFifo.c_str(), 0600) != 0) return 1;
  const int videoFd = open(videoFifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  const int audioFd = open(audioFifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (videoFd < 0 || audioFd < 0) return 1;
  const pid_t ffmpeg = StartFfmpeg(o, videoFifo, audioFifo);
  host.Begin(o, videoFd, audioFd, ffmpeg, dir);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  Options o = ParseOptions(argc, argv);
  o.out = Absolute(o.out);
  FindDataFiles();
  std::vector<char*> game{argv[0]};
  for (std::string& a : o.gameArgs) game.push_back(a.data());
  SetCommandLine(int(game.size()), game.data());
  setenv("DORVEX_KEYS", o.script.c_str(), 1);
  for (const char* unused : {"DORVEX_WAV", "DORVEX_SDL_SCREENSHOT"}) unsetenv(unused);

  VideoHost host;
  host.keys.takeShot = TakeScriptShot;
  host.keys.scriptEnded = [&host] { host.ScriptUsedUp(); };
  RunOptions options;
  options.keys = &host.keys;
  options.open = [&host, &o](KeyScript& keys) { return Open(host, o, keys); };
  options.end = [&host](int code) { return host.Finish(code); };
  return RunHost(host, options);
}
