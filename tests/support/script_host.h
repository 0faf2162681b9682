// In-process key scripts for tests: a host that types a script the way the
// headless host does and, when the script is used up and the program waits
// again, throws ScriptEnded back to the test instead of ending the process.
#pragma once
#include <stdexcept>
#include <string>

#include "replay/key_feeder.h"
#include "replay/key_script.h"
#include "hosts/common/screen_shot.h"
#include "pc/host.h"
#include "pc/key_buffer.h"

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("key script ended") {}
};

class ScriptHost : public Host {
 public:
  explicit ScriptHost(const std::string& script = "") { Load(script); }
  ~ScriptHost() override { SetHost(nullptr); }

  // Replaces the script and installs this host; clears the keyboard buffer.
  void Load(const std::string& script) {
    KeyScript parsed = ParseKeyScript(script);
    if (!parsed.error.empty()) throw std::invalid_argument(parsed.error);
    keys.takeShot = [](const std::string& file) { WriteScreenShot(file); };
    keys.scriptEnded = [] { throw ScriptEnded(); };
    keys.Load(parsed);
    ClearKeyboard();
    SetHost(this);
  }

  void KeyboardFoundEmpty() override { keys.FoundEmpty(EmulatedNow()); }
  void KeyboardFoundKey() override { keys.KeyActivity(); }
  void KeyRead() override { keys.KeyActivity(); }
  void WaitForKey() override { keys.DeliverAtOnce(); }

  KeyFeeder keys;

 private:
  static uint64_t EmulatedNow();
};

#include "pc/clock.h"
inline uint64_t ScriptHost::EmulatedNow() { return EmulatedMicros(); }
