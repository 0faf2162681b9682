// The sound library's audio device: its thread takes a block from the queue
// whenever the device wants one.
#pragma once
#include <SDL.h>

#include <memory>

#include "hosts/sdl/sound_out.h"

class SdlSoundOut : public SoundOut {
 public:
  // Opens the device (paused) for `block` samples at a time; null when it
  // cannot. The queue is read by the device's thread once it plays.
  static std::unique_ptr<SdlSoundOut> Open(int rate, int block, SoundQueue** queue);
  ~SdlSoundOut() override;
  void Lock() override { SDL_LockAudioDevice(device_); }
  void Unlock() override { SDL_UnlockAudioDevice(device_); }
  void Pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }
  // Two blocks taken after the end, and the time they and a sound server's
  // own buffer take to play (the device keeps one block of its own).
  bool PlayedOut(uint64_t takenSinceEnding, uint64_t microsSinceEmpty) override;

 private:
  static void Callback(void* queue, Uint8* stream, int len);
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
};
