// The window's audio device rests while nothing is heard and plays again at the next sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pc/clock.h"
#include "hosts/sdl/sdl_audio.h"
#include "pc/speaker.h"

namespace {
uint64_t HostMicros() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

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
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays nothing, at real pace
  SdlAudio audio;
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

  Sound(880);
  AdvanceClock(1000);
  audio.Produce(EmulatedMicros(), HostMicros());
  EXPECT_FALSE(audio.Silent()) << "the next sound wakes it";
  NoSound();
  audio.Close();
  unsetenv("SDL_AUDIODRIVER");
}

// A run that ends (a run-time error at start, say) where no device opened and
// nothing takes the sound: the end has nothing to play out, and nothing fails.
TEST(AudioDevice, AnEndWithoutADeviceFinishesQuietly) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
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
  unsetenv("SDL_AUDIODRIVER");
}
}  // namespace
