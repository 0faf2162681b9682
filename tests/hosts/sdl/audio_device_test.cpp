// The window's audio device rests while nothing is heard and plays again at the next sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "pc/clock.h"
#include "hosts/sdl/sdl_audio.h"
#include "pc/speaker.h"

namespace {
uint64_t HostMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// SDL_AUDIODRIVER for one test; at its end the sound library lets its audio
// go, as the window's end does, so that the next test chooses a driver afresh.
struct AudioDriver {
  explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDriver() {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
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

TEST(AudioDevice, RestsWhileQuietAndPlaysAgainAtTheNextSound) {
  const AudioDriver driver("dummy");  // a device that plays nothing, at real pace
  SdlAudio audio;
  audio.RestAfterMicros(1000000);
  audio.Open();
  for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(audio.Ready());
  if (audio.Silent()) {
    audio.Close();
    GTEST_SKIP() << "SDL's silent audio driver could not be opened";
  }
  audio.Produce(EmulatedMicros(), HostMicros());  // the time before the device is skipped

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
  NoSound();
  audio.Close();
}

// A sound that comes at the very end, while the device is closed for a rest,
// still opens it and plays out, in bounded time.
TEST(AudioDevice, TheEndOpensARestingDeviceForTheLastSound) {
  const AudioDriver driver("dummy");
  SdlAudio audio;
  audio.RestAfterMicros(1000000);
  audio.Open();
  for (int i = 0; i < 500 && !audio.Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  audio.Produce(EmulatedMicros(), HostMicros());
  if (audio.Silent()) {
    audio.Close();
    GTEST_SKIP() << "SDL's silent audio driver could not be opened";
  }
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
TEST(AudioDevice, AnEndWithoutADeviceFinishesQuietly) {
  const AudioDriver driver("no-such-driver");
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
