// A game played in the window with a gamepad (SDL's virtual joystick, plugged
// in once the window runs) reads the same keys and saves the same register as
// the same game typed on the keyboard.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/game_pads.h"
#include "pc/clock.h"
#include "pc/host.h"
#include "files/files.h"
#include "pc/params.h"
#include "support/scratch_dir.h"

namespace {
using Button = SDL_GameControllerButton;

struct Press {
  std::vector<Button> buttons;  // held together, in this order
  int gapMs;                    // before the press, in emulated time
};

// Intro, the name "Bob" through the picker, a game of three moves, Esc y, the
// summary, and Select+Left for "5 quit".
const std::vector<Press> Game = {
    {{SDL_CONTROLLER_BUTTON_A}, 1500},
    {{SDL_CONTROLLER_BUTTON_RIGHTSTICK}, 1500},
    {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 300},
    {{SDL_CONTROLLER_BUTTON_A}, 300},  // B
    {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 300},
    {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 300},
    {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 300},
    {{SDL_CONTROLLER_BUTTON_A}, 300},  // o
    {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 300},
    {{SDL_CONTROLLER_BUTTON_A}, 300},      // b
    {{SDL_CONTROLLER_BUTTON_START}, 600},  // Enter
    {{SDL_CONTROLLER_BUTTON_X}, 900},      // y
    {{SDL_CONTROLLER_BUTTON_START}, 900},  // Enter at the start level
    {{SDL_CONTROLLER_BUTTON_RIGHTSTICK}, 900},
    {{SDL_CONTROLLER_BUTTON_START}, 900},  // 1
    {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 1500},
    {{SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 800},
    {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 800},  // PgDn
    {{SDL_CONTROLLER_BUTTON_B}, 800},  // Esc
    {{SDL_CONTROLLER_BUTTON_X}, 800},  // y
    {{SDL_CONTROLLER_BUTTON_A}, 1500}, // Enter at the summary
    {{SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 1500},  // 5
};
const char* const TypedGame = "Enter B o b Enter y Enter 1 Right Down PgDn Esc y Enter 5";

// Waits until the emulated clock has moved on by `ms` from `since` (µs). The
// clock is read from this thread while the window's thread moves it: a plain
// 64-bit read, which is whole on the machines this runs on. Gaps in emulated
// time keep the presses where the game is ready for them however busy the
// machine is (the window's clock falls behind real time then).
uint64_t WaitEmulated(uint64_t since, int ms) {
  while (EmulatedMicros() < since + uint64_t(ms) * 1000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return EmulatedMicros();
}

// Plugs in a virtual game controller once the window's pads are started and plays the presses.
void PlayPad() {
  while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  uint64_t at = WaitEmulated(0, 200);
  const int device =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  if (!pad) _exit(90);
  for (size_t i = 0; i < Game.size(); ++i) {
    const Press& p = Game[i];
    at = WaitEmulated(at, p.gapMs);
    for (Button b : p.buttons) {
      SDL_JoystickSetVirtualButton(pad, b, 1);
      at = WaitEmulated(at, 15);
    }
    if (i + 1 == Game.size()) return;  // the game ends with this press, and SDL with it
    at = WaitEmulated(at, 150);
    for (Button b : p.buttons) SDL_JoystickSetVirtualButton(pad, b, 0);
  }
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The keys the game read, in order, from a trace.
std::vector<std::string> ReadKeys(const std::filesystem::path& trace) {
  std::vector<std::string> keys;
  std::istringstream in(Read(trace));
  std::string line;
  while (std::getline(in, line))
    if (line.find(" ReadKey ") != std::string::npos) keys.push_back(line.substr(line.find(' ') + 1));
  return keys;
}

// Waits up to `seconds` for the child; its exit status, or -1 on timeout
// (then it is ended as a closed window is, so that its trace is complete).
int WaitFor(pid_t child, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    if (i == (seconds - 5) * 10) kill(child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

TEST(WindowGamePad, AGamePlayedWithAPadReadsTheKeysAndSavesTheRegisterOfTheTypedGame) {
  ScratchDir padDir("pad_window"), typedDir("pad_typed");
  for (const ScratchDir* d : {&padDir, &typedDir}) std::ofstream(*d / "dorvex.cfg") << "sound=\r\noff\r\n";

  std::ofstream(typedDir / "keys.txt") << TypedGame << "\n";
  const std::string typed = "cd '" + typedDir.string() +
                            "' && env DORVEX_HEADLESS=1 DORVEX_SEED=7 DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt '"
                            DORVEX_BINARY "' e v 0 > out.txt 2>&1";
  ASSERT_EQ(std::system(typed.c_str()), 0) << Read(typedDir / "out.txt");

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(padDir.string().c_str()) != 0) _exit(91);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy window never has the focus, without which SDL drops a pad's presses.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("DORVEX_SEED", "7", 1);
    setenv("DORVEX_TRACE", "trace.txt", 1);
    unsetenv("DORVEX_KEYS");
    if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(92);
    std::vector<std::string> args = {"e", "v", "0"};
    SetParams(args);
    SetInstalledDataDir(DORVEX_DATA_DIR);
    std::thread(PlayPad).detach();
    _exit(RunSdl());
  }
  const int status = WaitFor(child, 40);
  const std::vector<std::string> expected = ReadKeys(typedDir / "trace.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadKeys(padDir / "trace.txt"), expected);
  ASSERT_EQ(status, 0) << Read(padDir / "err.txt");
  EXPECT_EQ(Read(padDir / "DORVEX.dat"), Read(typedDir / "DORVEX.dat"));
  EXPECT_FALSE(Read(typedDir / "DORVEX.dat").empty());
}

TEST(WindowGamePad, SdlButtonsAreTheRetroPadsButtons) {
  EXPECT_EQ(PadButtonOf(SDL_CONTROLLER_BUTTON_A), PadA);
  EXPECT_EQ(PadButtonOf(SDL_CONTROLLER_BUTTON_BACK), PadSelect);
  EXPECT_EQ(PadButtonOf(SDL_CONTROLLER_BUTTON_LEFTSTICK), PadL3);
  EXPECT_EQ(PadButtonOf(SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadLeft);
  EXPECT_EQ(PadButtonOf(SDL_CONTROLLER_BUTTON_GUIDE), PadButtonCount);
}
}  // namespace
