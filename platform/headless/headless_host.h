// The headless host: no window, no audio device; the emulated clock runs as
// fast as the CPU allows. Keys come from DORVEX_KEYS, the seed from
// DORVEX_SEED; DORVEX_TRACE and DORVEX_WAV record the run.
#pragma once
#include <string>

#include "platform/headless/key_feeder.h"
#include "platform/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  void KeyboardFoundEmpty() override;
  void KeyboardFoundKey() override;
  void KeyRead() override;
  void WaitForKey() override;
  void ClockAdvanced(uint64_t nowMicros) override;
  void Shutdown(int exitCode) override;

  KeyFeeder keys;
  std::string wavPath;
};

// Reads the DORVEX_* settings into the host; on a bad setting prints why and
// returns false (the caller ends with 98).
bool ConfigureFromEnvironment(HeadlessHost& host);
