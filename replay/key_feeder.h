// Types a key script the way a person would who types when the program is
// ready: the next key enters the buffer once the program has found the
// keyboard empty three times in a row with no key read in between; a wait:MS
// before it holds it back MS emulated ms longer; shots are taken at the moment
// the next key would be delivered; a group enters the buffer all at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "replay/key_script.h"

class KeyFeeder {
 public:
  std::function<void(const std::string&)> takeShot;
  std::function<void()> scriptEnded;  // used up and the program is waiting again

  void Load(KeyScript script);
  void FoundEmpty(uint64_t nowMicros);
  void KeyActivity();                  // a key was read, or found waiting
  void DeliverAtOnce();                // ReadKey on an empty buffer
  bool UsedUp() const { return next_ >= script_.items.size(); }

 private:
  void TakeShotsAndWaits(bool honourWaits, uint64_t nowMicros, bool& holding);
  void DeliverNext();

  KeyScript script_;
  size_t next_ = 0;
  int emptyStreak_ = 0;
  bool ready_ = false;
  uint64_t readyAt_ = 0;
  uint64_t holdUntil_ = 0;
  bool ended_ = false;
};
