#include "hosts/sdl/sdl_sound_out.h"

std::unique_ptr<SdlSoundOut> SdlSoundOut::Open(int rate, int block, SoundQueue** queue) {
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = Uint16(block);
  want.callback = &SdlSoundOut::Callback;
  want.userdata = queue;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) return nullptr;
  std::unique_ptr<SdlSoundOut> out(new SdlSoundOut);
  out->device_ = device;
  out->rate_ = rate;
  out->block_ = have.samples;
  out->driver_ = SDL_GetCurrentAudioDriver();
  return out;
}

SdlSoundOut::~SdlSoundOut() { SDL_CloseAudioDevice(device_); }

bool SdlSoundOut::PlayedOut(uint64_t takenSinceEnding, uint64_t microsSinceEmpty) {
  const uint64_t deviceMicros = uint64_t(2 * block_) * 1000000 / uint64_t(rate_) + 40000;
  return takenSinceEnding >= uint64_t(2 * block_) && microsSinceEmpty >= deviceMicros;
}

// Runs on the audio thread with the device locked. The queue is the one the
// host made for this device, found through the pointer it keeps.
void SdlSoundOut::Callback(void* queue, Uint8* stream, int len) {
  (*static_cast<SoundQueue**>(queue))->Take(reinterpret_cast<int16_t*>(stream), size_t(len) / 2);
}
