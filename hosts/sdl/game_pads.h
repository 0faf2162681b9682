// The window's gamepads: every SDL game controller plugged in (now or later)
// is opened, and their buttons and left sticks together are one pad for the
// shared mapping (hosts/common/pad_map.h, pad_picker.h).
#pragma once
#include <SDL.h>

#include <map>
#include <vector>

#include "hosts/common/pad_picker.h"

class GamePads {
 public:
  // Starts SDL's game controller support (false when it cannot start; the
  // window goes on without pads).
  bool Open();
  void Close();
  // Plugged in or out; true when the event was one of a pad's.
  bool Handle(const SDL_Event& e);
  bool Connected() const { return !pads_.empty(); }
  // The keystrokes of what the pads hold now, at a host time in milliseconds.
  std::vector<BiosKey> Poll(uint32_t millis);

  const PadInput& Input() const { return input_; }

 private:
  uint16_t Held() const;

  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  PadInput input_;
  bool open_ = false;
};

// SDL's buttons of a game controller as the RetroPad's (none: PadButtonCount).
PadButton PadButtonOf(SDL_GameControllerButton b);
