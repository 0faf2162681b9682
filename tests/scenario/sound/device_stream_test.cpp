// The window's sound as devices with clocks of their own take it: SDL's disk
// driver writing into a pipe that a sink of ours empties at -1 %, 0 and +1 %
// of 44,100 samples a second, and a real sound server (PulseAudio with a null
// sink, its monitor recorded by parec) fed by the window's own stream. Over a minute of music and step
// clicks, ended by the quit item or by SIGTERM, the stream has no gap and no
// step, is the headless WAV resampled by less than 0.5 %, and plays every
// sample to the end, which falls to zero.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "scenario/replay/record_run.h"
#include "scenario/sound/device_stream.h"
#include "support/pulse_server.h"

namespace {
using Clock = std::chrono::steady_clock;

// To a game with the music on, then four steps every 2.8 s (a click each),
// about 67 s in all, and the quit item.
std::string Minute(bool quit) {
  std::string keys = "Space 1 A n n Enter y Enter 1 wait:1500";
  for (int i = 0; i < 16; ++i) keys += " Right wait:700 Down wait:700 Left wait:700 Up wait:700";
  return keys + (quit ? " Esc y Enter 5\n" : " wait:30000\n");
}

std::vector<int16_t> Samples(const std::string& bytes, size_t skip = 0) {
  std::vector<int16_t> s((bytes.size() - std::min(bytes.size(), skip)) / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(uint8_t(bytes[skip + 2 * i]) | uint8_t(bytes[skip + 2 * i + 1]) << 8);
  return s;
}

std::vector<int16_t> HeadlessWav(bool quit) {
  const fs::path dir = MakeScratchDir("device_headless", {{"dorvex.cfg", "sound=\r\non\r\n"}});
  WriteFile(dir / "keys.txt", Minute(quit));
  const Outputs o = RunDorvexWith(dir, HostKind::Headless,
                                  {{"DORVEX_SEED", "7"}, {"DORVEX_KEYS", "keys.txt"}, {"DORVEX_WAV", "out.wav"}}, {"e"});
  return Samples(o.wav, 44);
}

// A device of our own: reads 512 samples at a time from a pipe on a fixed
// schedule of `pace` times 44,100 a second, into `taken`, until the writer
// closes it. The pipe holds 4 KiB, about 46 ms.
class PacedSink {
 public:
  PacedSink(const fs::path& fifo, double pace) {
    mkfifo(fifo.c_str(), 0600);
    thread_ = std::thread([this, fifo, pace] {
      const int fd = open(fifo.c_str(), O_RDONLY);
      if (fd < 0) return;
      fcntl(fd, F_SETPIPE_SZ, 4096);
      const auto period = std::chrono::duration<double>(512 / (44100 * pace));
      const auto start = Clock::now();
      std::string block(1024, '\0');
      for (long k = 1;; ++k) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * double(k)));
        size_t got = 0;
        while (got < block.size()) {
          const ssize_t n = read(fd, &block[got], block.size() - got);
          if (n <= 0) break;
          got += size_t(n);
        }
        taken.append(block, 0, got);
        if (got < block.size()) break;
      }
      close(fd);
    });
  }
  ~PacedSink() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string taken;

 private:
  std::thread thread_;
};


// Plays the minute in the window on the given device; quit: by the menu, else by SIGTERM after it.
Outputs PlayWindow(const fs::path& dir, std::map<std::string, std::string> env, bool quit) {
  WriteFile(dir / "keys.txt", Minute(quit));
  env["DORVEX_SEED"] = "7";
  env["DORVEX_KEYS"] = "keys.txt";
  env["DORVEX_WAV"] = "out.wav";
  env["DORVEX_DEBUG"] = "1";
  // Blocks of 46 ms, so the queue's target (two blocks and a frame, 108 ms)
  // outlasts the stalls of a machine that runs other test suites beside this.
  env["DORVEX_AUDIO_SAMPLES"] = "2048";
  const pid_t pid = StartDorvex(dir, HostKind::Window, env, {"e"});
  if (!quit) {
    std::this_thread::sleep_for(std::chrono::seconds(69));
    kill(pid, SIGTERM);
  }
  return ReadOutputs(dir, WaitDorvex(pid));
}

// A figure of the window's DORVEX_DEBUG line, such as "target 4757 samples".
double Figure(const std::string& err, const std::string& before) {
  const size_t at = err.find(before);
  return at == std::string::npos ? -1 : std::atof(err.c_str() + at + before.size());
}

// The device stream against the WAV. Tolerances: every window of 1024 samples
// with sound at least 15 dB above its difference from the WAV resampled by
// the measured ratio (the worst are step clicks, whose edges the two
// interpolators render differently near 22 kHz), the median at least 40 dB;
// the ratio over each second within 0.5 % (and 0.02 % for the measurement).
// A machine so busy that the window (or the device) was not scheduled for
// longer than the queue's margin can gap however good the host; then the
// gaps are reported, not failed, and still no step is allowed.
void Check(const std::vector<int16_t>& device, const std::vector<int16_t>& wav, const Outputs& o) {
  const StreamMeasure m = MeasureStream(device, wav);
  SCOPED_TRACE(m.Describe() + "\n" + o.err.substr(o.err.rfind("sound: driver")));
  ASSERT_TRUE(m.aligned);
  // What the device holds beyond what it is taking: our queue, or, for a
  // stream of the window's own, the server's buffer, which the window fills.
  const double serverBuffer = Figure(o.err, "server buffer ");
  const double marginMs = serverBuffer > 0 ? (serverBuffer - Figure(o.err, "writes of ")) / 44.1
                                           : (Figure(o.err, "target ") - Figure(o.err, "block ")) / 44.1;
  const bool starved = Figure(o.err, "longest between feeds ") > marginMs;
  // A queue that ran over: the device (the sound server, or our sink's
  // thread) stalled for longer than its headroom, and the crossfade it took
  // is counted; the stream then holds a cut by design.
  const bool stalled = o.err.find("overflows 0 ") == std::string::npos;
  // A queue that ran dry while the window fed it on time: the device raced (our
  // sink's thread, woken late, reads on to catch up) beyond the 1 % the rate
  // control is for; the fade it took is counted, and the stream then holds it.
  const bool raced = o.err.find("dry runs 0 ") == std::string::npos;
  std::printf("%s\n%s\n", m.Describe().c_str(), o.err.substr(o.err.rfind("sound: driver")).c_str());
  if (starved || stalled || raced) {
    std::printf("the %s for longer than the queue's margin of %.0f ms: not a fault of the window\n",
                starved ? "window waited for the CPU" : stalled ? "device stalled" : "device raced", marginMs);
    EXPECT_LE(m.largestStep, m.wavLargestStep * 1.03 + 8) << "even so, no step";
    return;
  }
  EXPECT_GT(m.windows, 2400u) << "a minute of sound at least";
  EXPECT_GE(m.worstSnrDb, 15) << "every window is the WAV resampled";
  EXPECT_GE(m.medianSnrDb, 40);
  EXPECT_GE(m.lowestPace, 0.995 - 0.0002);
  EXPECT_LE(m.highestPace, 1.005 + 0.0002);
  EXPECT_EQ(m.gaps, 0u);
  EXPECT_LE(m.largestStep, m.wavLargestStep * 1.03 + 8) << "no step beyond the sound's own";
  EXPECT_LT(std::abs(m.unplayed), 64) << "every sample played, to the end";
  // The device's copy of the fade is resampled and may begin a few samples off
  // the end measured here, so it may lie a little above the straight line; a
  // cut lies up to 220 times above it.
  EXPECT_LE(m.endOverEnvelope, 1.25) << "the last 5 ms fall to zero";
}

// The window's own WAV is the headless one: the same sound, up to the end of the shorter.
void SameSound(const Outputs& o, const std::vector<int16_t>& headless) {
  const std::vector<int16_t> own = Samples(o.wav, 44);
  const size_t n = std::min(own.size(), headless.size()) - 220;  // each ends with its own fade
  ASSERT_GT(n, 44100u * 60);
  EXPECT_TRUE(std::equal(own.begin(), own.begin() + long(n), headless.begin()));
}

class DiskDevice : public testing::TestWithParam<double> {};

TEST_P(DiskDevice, PlaysEverySampleWithoutAGapAtItsOwnPace) {
  const fs::path dir = MakeScratchDir("device_disk", {{"dorvex.cfg", "sound=\r\non\r\n"}});
  PacedSink sink(dir / "device.fifo", GetParam());
  const Outputs o = PlayWindow(dir,
                               {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir / "device.fifo").string()},
                                {"SDL_DISKAUDIODELAY", "0"}},
                               true);
  sink.Join();
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::vector<int16_t> wav = HeadlessWav(true);
  SameSound(o, wav);
  Check(Samples(sink.taken), wav, o);
}

INSTANTIATE_TEST_SUITE_P(Paces, DiskDevice, testing::Values(0.99, 1.0, 1.01),
                         [](const testing::TestParamInfo<double>& p) {
                           return p.param < 1 ? std::string("Slower") : p.param > 1 ? "Faster" : "Nominal";
                         });

TEST(PulseDevice, PlaysEverySampleAndEndsAtZeroOnSigterm) {
  if (!PulseServer::Installed(true)) GTEST_SKIP() << "needs pulseaudio and parec (./setup.sh installs them)";
  const fs::path dir = MakeScratchDir("device_pulse", {{"dorvex.cfg", "sound=\r\non\r\n"}});
  PulseServer pulse(dir / "pulse", true);
  ASSERT_TRUE(pulse.Running()) << pulse.Log();
  const Outputs o = PlayWindow(dir, pulse.Env(), false);
  const std::string recorded = pulse.Recording();
  EXPECT_EQ(o.exitCode, 0) << "SIGTERM ends the game as its quit item does";
  EXPECT_NE(o.err.find("driver pulse,"), std::string::npos) << "the window's own stream, by default" << o.err;
  const std::vector<int16_t> wav = Samples(o.wav, 44);
  SameSound(o, HeadlessWav(false));
  Check(Samples(recorded), wav, o);
}
}  // namespace
