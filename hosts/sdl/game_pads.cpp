/*
 * Holds the open SDL controllers by instance id and turns their combined state into keystrokes.
 * Device events passed to Handle fill and empty the map, while button and axis events are merely
 * claimed. Poll then reads each pad's current state through Held and gives the merged mask to
 * input_.
 */
#include "hosts/sdl/game_pads.h"

// The triggers have no case because SDL reports them as axes, not buttons.
PadButton PadButtonOf(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadA;
    case SDL_CONTROLLER_BUTTON_B: return PadB;
    case SDL_CONTROLLER_BUTTON_X: return PadX;
    case SDL_CONTROLLER_BUTTON_Y: return PadY;
    case SDL_CONTROLLER_BUTTON_START: return PadStart;
    case SDL_CONTROLLER_BUTTON_BACK: return PadSelect;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadL1;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadR1;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadL3;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadR3;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadRight;
    default: return PadButtonCount;
  }
}

bool GamePads::Open() {
  open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return open_;  // the pads present now come as SDL_CONTROLLERDEVICEADDED events
}

void GamePads::Close() {
  // Pads are closed while the subsystem that owns them still runs.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  open_ = false;
}

bool GamePads::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but on removal it is an instance id, so the map is keyed
      // by the id asked of the opened pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto found = pads_.find(e.cdevice.which); found != pads_.end()) {
        SDL_GameControllerClose(found->second);
        pads_.erase(found);
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      return true;  // read as state in Poll
    default:
      return false;
  }
}

uint16_t GamePads::Held() const {
  uint16_t held = 0;
  for (const auto& [id, pad] : pads_) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
      const PadButton button = PadButtonOf(SDL_GameControllerButton(b));
      if (button != PadButtonCount && SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b)))
        held |= PadBit(button);
    }
    // Bits are only ever added: one pad holding A and another holding up give both.
    held |= StickDirections(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                            SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
  }
  return held;
}

// SDL reads a pad's state as it pumps its events; a pad is read each frame,
// whether or not an event woke the window.
std::vector<BiosKey> GamePads::Poll(uint32_t millis) {
  if (!pads_.empty()) SDL_GameControllerUpdate();
  // Runs with no pads too, so a pad pulled out with a button down reads as nothing held.
  return input_.Update(Held(), millis);
}
