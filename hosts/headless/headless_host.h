// The headless host: no window, no audio device; the emulated clock runs as
// fast as the CPU allows. Keys come from DORVEX_KEYS, the seed from
// DORVEX_SEED; DORVEX_TRACE and DORVEX_WAV record the run (the WAV streamed
// to its file as the clock moves on).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/renderer.h"
#include "replay/key_feeder.h"
#include "hosts/common/wav_write.h"
#include "pc/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  void KeyboardFoundEmpty() override;
  void KeyboardFoundKey() override;
  void KeyRead() override;
  void WaitForKey() override;
  void ClockAdvanced(uint64_t nowMicros) override;
  void Shutdown(int exitCode) override;
  // Starts streaming the sound into a WAV file (false if it cannot be created).
  bool RecordSound(const std::string& path);

  KeyFeeder keys;

 private:
  void WriteSoundUntil(uint64_t micros);

  std::unique_ptr<AudioRenderer> renderer_;
  WavWriter wav_;
  std::string wavPath_;
  std::vector<int16_t> samples_;
  uint64_t writtenUntil_ = 0;
};
