// The window's audio device rests while nothing is heard and plays again at
// the next sound, on the sound library's silent driver and on a stream of our
// own to a sound server; which of them plays is chosen at run time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "pc/clock.h"
#include "hosts/sdl/sdl_audio.h"
#include "pc/speaker.h"
#include "support/pulse_server.h"
#include "support/scratch_dir.h"

namespace {
uint64_t HostMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Variables set for one test and put back at its end; at its end too the
// sound library lets its audio go, as the window's end does, so that the
// next test chooses a driver afresh.
class Environment {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  ~Environment() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Moves the emulated clock on and queues its sound, as the window does, for
// about `ms` of real time too (SDL's silent driver plays at real pace).
void Play(SdlAudio& audio, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    AdvanceClock(10000);
    audio.Produce(EmulatedMicros(), HostMicros());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Where a test's sound goes: SDL's silent driver (a device that plays nothing,
// at real pace), or a sound server of the test's own with a null sink.
class AudioOutput : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    env_.Set("DORVEX_AUDIO", std::nullopt);
    if (GetParam() == "dummy") {
      env_.Set("SDL_AUDIODRIVER", "dummy");
      env_.Set("PULSE_SERVER", std::nullopt);
      env_.Set("XDG_RUNTIME_DIR", dir_.path().string());  // no server there
      return;
    }
    if (!PulseServer::Installed(true)) GTEST_SKIP() << "needs pulseaudio and its tools (./setup.sh installs them)";
    server_ = std::make_unique<PulseServer>(dir_.path() / "pulse", false, true);
    ASSERT_TRUE(server_->Running()) << server_->Log();
    for (const auto& [name, value] : server_->Env()) env_.Set(name, value);
    env_.Set("SDL_AUDIODRIVER", std::nullopt);
  }
  // Opens the device and skips the time before it, as the window does.
  bool OpenAndWait(SdlAudio& audio) {
    audio.Open();
    for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.Produce(EmulatedMicros(), HostMicros());
    return audio.Ready() && !audio.Silent();
  }
  std::string Driver() const { return GetParam() == "dummy" ? "driver dummy," : "driver pulse,"; }

  ScratchDir dir_{"audio_output"};
  Environment env_;
  std::unique_ptr<PulseServer> server_;
};

TEST_P(AudioOutput, RestsWhileQuietAndPlaysAgainAtTheNextSound) {
  SdlAudio audio;
  audio.RestAfterMicros(1000000);
  ASSERT_TRUE(OpenAndWait(audio)) << "no device opened";
  EXPECT_NE(audio.Report().find(Driver()), std::string::npos) << audio.Report();

  Sound(440);
  Play(audio, 100);
  EXPECT_FALSE(audio.Silent()) << "a tone plays";
  NoSound();
  Play(audio, 30);
  EXPECT_FALSE(audio.Silent()) << "its tail and the queue still play";
  Play(audio, 300);
  EXPECT_TRUE(audio.Silent()) << "quiet, and the queue played out: the device rests";
  Play(audio, 100);
  EXPECT_TRUE(audio.Silent()) << "and stays at rest";

  EXPECT_FALSE(audio.Resting()) << "a short rest only pauses it";
  Play(audio, 1100);
  EXPECT_TRUE(audio.Resting()) << "quiet for a second: closed";
  EXPECT_TRUE(audio.Silent());

  Sound(880);
  AdvanceClock(1000);
  audio.Produce(EmulatedMicros(), HostMicros());
  EXPECT_FALSE(audio.Silent()) << "the next sound wakes it";
  Play(audio, 200);
  EXPECT_FALSE(audio.Resting()) << "open again";
  EXPECT_FALSE(audio.Silent()) << "and playing the tone";
  EXPECT_NE(audio.Report().find("closed to rest 1 times"), std::string::npos) << audio.Report();
  EXPECT_NE(audio.Report().find("dry runs 0 "), std::string::npos) << "the tone played on after the open" << audio.Report();
  NoSound();
  audio.Close();
}

// A sound that comes at the very end, while the device is closed for a rest,
// still opens it and plays out, in bounded time.
TEST_P(AudioOutput, TheEndOpensARestingDeviceForTheLastSound) {
  SdlAudio audio;
  audio.RestAfterMicros(1000000);
  ASSERT_TRUE(OpenAndWait(audio)) << "no device opened";
  Play(audio, 1500);
  ASSERT_TRUE(audio.Resting());
  Sound(660);
  AdvanceClock(20000);
  const auto start = std::chrono::steady_clock::now();
  audio.Finish(EmulatedMicros());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  NoSound();
  EXPECT_FALSE(audio.Stuck());
  EXPECT_LT(seconds, 1.0) << "an open and a play-out, each bounded";
  EXPECT_NE(audio.Report().find("samples played"), std::string::npos);
  EXPECT_EQ(audio.Report().find(" 0 samples played"), std::string::npos) << audio.Report();
}

// A run that ends (a run-time error at start, say) where no device opened and
// nothing takes the sound: the end has nothing to play out, and nothing fails.
// With a sound server there the window plays to it through a stream of its
// own, unless DORVEX_AUDIO=sdl or SDL_AUDIODRIVER names another driver; with
// none that answers, SDL's device plays.
TEST(AudioDevice, ChoosesTheServersStreamWhereOneAnswers) {
  if (!PulseServer::Installed(false)) GTEST_SKIP() << "needs pulseaudio (./setup.sh installs it)";
  const ScratchDir dir("audio_choice");
  PulseServer server(dir / "pulse", false);
  ASSERT_TRUE(server.Running()) << server.Log();
  struct Case {
    std::optional<std::string> sdlDriver, backend;
    const char* driver;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, "driver pulse,"}, Case{"pulseaudio", std::nullopt, "driver pulse,"},
                        Case{std::nullopt, "pulse", "driver pulse,"}, Case{"dummy", std::nullopt, "driver dummy,"},
                        Case{"dummy", "pulse", "driver dummy,"}, Case{"pulseaudio", "sdl", "driver pulseaudio,"}}) {
    SCOPED_TRACE(c.sdlDriver.value_or("(no SDL_AUDIODRIVER)") + " " + c.backend.value_or("(no DORVEX_AUDIO)"));
    Environment env;
    for (const auto& [name, value] : server.Env()) env.Set(name, value);
    env.Set("SDL_AUDIODRIVER", c.sdlDriver);
    env.Set("DORVEX_AUDIO", c.backend);
    SdlAudio audio;
    audio.Open();
    for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.Produce(EmulatedMicros(), HostMicros());
    EXPECT_NE(audio.Report().find(c.driver), std::string::npos) << audio.Report();
    audio.Close();
  }
  // A server named that does not answer: the open gives way at once.
  Environment env;
  env.Set("PULSE_SERVER", (dir.path() / "nobody").string());
  env.Set("SDL_AUDIODRIVER", std::nullopt);
  env.Set("DORVEX_AUDIO", std::nullopt);
  SdlAudio audio;
  audio.Open();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(audio.Ready());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  audio.Produce(EmulatedMicros(), HostMicros());
  EXPECT_EQ(audio.Report().find("driver pulse,"), std::string::npos) << audio.Report();
  audio.Close();
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioOutput, testing::Values("dummy", "pulse"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(AudioDevice, AnEndWithoutADeviceFinishesQuietly) {
  Environment env;
  env.Set("SDL_AUDIODRIVER", "no-such-driver");
  SdlAudio audio;
  audio.Open();
  for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(audio.Ready());
  EXPECT_TRUE(audio.Silent());
  Sound(440);
  AdvanceClock(20000);
  audio.Finish(EmulatedMicros());
  NoSound();
  EXPECT_TRUE(audio.Silent());
}
}  // namespace
