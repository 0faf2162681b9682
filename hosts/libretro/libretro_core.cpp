// DORVEX as a libretro core: the frontend (RetroArch) calls retro_run 60
// times a second; each call runs the emulated PC for one frame of emulated
// time and hands over the frame and its sound. Keys come from the frontend's
// keyboard callback and from the RetroPad (hosts/common/pad_map.h); the game
// needs no content. The player register and the sound setting live in
// <save directory>/dorvex, the data files in <system directory>/dorvex or
// beside the core.
#include <dlfcn.h>
#include <libretro.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/clear_view.h"
#include "hosts/common/pad_picker.h"
#include "hosts/libretro/core_options.h"
#include "hosts/libretro/retro_keys.h"
#include "hosts/libretro/session.h"

namespace {
retro_environment_t environ_cb;
retro_video_refresh_t video_cb;
retro_audio_sample_batch_t audio_batch_cb;
retro_input_poll_t input_poll_cb;
retro_input_state_t input_state_cb;
retro_log_printf_t log_cb;

std::unique_ptr<Session> session;
SessionSettings settings;
PadInput pad;
bool shutdownSent = false;
std::string stateCache;  // retro_serialize_size's state, for the retro_serialize that follows
uint64_t stateCacheFrame = ~uint64_t(0);
std::vector<uint32_t> shown;
std::vector<int16_t> stereo;

// The keyboard callback may come on another thread than retro_run.
std::mutex keysMutex;
RetroKeyboard keyboard;
std::vector<BiosKey> keyboardKeys;

void Log(retro_log_level level, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (log_cb) log_cb(level, "[DORVEX] %s\n", text);
  else std::fprintf(stderr, "[DORVEX] %s\n", text);
}

void RETRO_CALLCONV KeyboardEvent(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  std::lock_guard<std::mutex> lock(keysMutex);
  for (const BiosKey& k : keyboard.Event(down, keycode, character, modifiers)) keyboardKeys.push_back(k);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FrontendDirectory(unsigned which) {
  const char* dir = nullptr;
  if (environ_cb && environ_cb(which, &dir) && dir && *dir) return dir;
  return {};
}

// The directory the core was loaded from.
std::string CoreDirectory() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&retro_init), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The data files: <system>/dorvex, else data/ beside the core (a build tree),
// else the core's own directory, else where the game is installed.
std::string DataDirectory() {
  std::vector<std::string> candidates;
  const std::string system = FrontendDirectory(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY);
  if (!system.empty()) candidates.push_back(system + "/dorvex");
  const std::string core = CoreDirectory();
  candidates.push_back(core + "/data");
  candidates.push_back(core);
  candidates.push_back(core + "/../../share/games/dorvex");
  for (const std::string& dir : candidates)
    if (IsFile(dir + "/dorvex.tek")) return dir;
  return {};  // the game's own search, which reports what it misses
}

// The player's files: <save>/dorvex, made when missing.
std::string GameDirectory() {
  std::string base = FrontendDirectory(RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY);
  if (base.empty()) base = FrontendDirectory(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY);
  if (base.empty()) base.push_back('.');
  std::string dir = base;
  dir.append("/dorvex");
  if (!IsDirectory(dir) && mkdir(dir.c_str(), 0777) != 0) return base;
  return dir;
}

// A core option's value, or null when the frontend has none.
const char* OptionValue(const char* key) {
  retro_variable v{key, nullptr};
  return environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE, &v) ? v.value : nullptr;
}

// The clear view changes only how the frame is shown: a changed option applies at once.
void TakeChangedOptions() {
  bool changed = false;
  if (!environ_cb(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) || !changed) return;
  settings.clearView = ClearViewOption(OptionValue);
  if (settings.clearView) SetClearView(*settings.clearView);
}

uint16_t PadButtons() {
  static const struct {
    unsigned id;
    PadButton button;
  } Buttons[] = {
      {RETRO_DEVICE_ID_JOYPAD_A, PadA},         {RETRO_DEVICE_ID_JOYPAD_B, PadB},
      {RETRO_DEVICE_ID_JOYPAD_X, PadX},         {RETRO_DEVICE_ID_JOYPAD_Y, PadY},
      {RETRO_DEVICE_ID_JOYPAD_START, PadStart}, {RETRO_DEVICE_ID_JOYPAD_SELECT, PadSelect},
      {RETRO_DEVICE_ID_JOYPAD_L, PadL1},        {RETRO_DEVICE_ID_JOYPAD_R, PadR1},
      {RETRO_DEVICE_ID_JOYPAD_L3, PadL3},       {RETRO_DEVICE_ID_JOYPAD_R3, PadR3},
      {RETRO_DEVICE_ID_JOYPAD_UP, PadUp},       {RETRO_DEVICE_ID_JOYPAD_DOWN, PadDown},
      {RETRO_DEVICE_ID_JOYPAD_LEFT, PadLeft},   {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadRight},
  };
  uint16_t held = 0;
  for (const auto& b : Buttons)
    if (input_state_cb(0, RETRO_DEVICE_JOYPAD, 0, b.id)) held |= PadBit(b.button);
  const int x = input_state_cb(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  const int y = input_state_cb(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  return held | StickDirections(x, y);
}

void DescribeInputs() {
  static const retro_input_descriptor Descriptors[] = {
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Up (with Left/Right: a diagonal)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Down"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Left"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Right"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Enter"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Esc"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "y (yes)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "n (no)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "1 (start a game)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "With Up/Right/Down/Left: 2/3/4/5"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L, "F1 (help)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R, "F2 (sound)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_L3, "F3 (colours)"},
      {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_R3, "Name picker"},
      {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Moves"},
      {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y, "Moves"},
      {0, 0, 0, 0, nullptr},
  };
  environ_cb(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(Descriptors));
}

// A new session: the program from its start, with the options as they are now.
void StartSession() {
  stateCacheFrame = ~uint64_t(0);
  session.reset();  // the one before ends first: one program runs at a time
  settings.args = GameArguments(OptionValue);
  settings.clearView = ClearViewOption(OptionValue);
  settings.gameDir = GameDirectory();
  settings.dataDir = DataDirectory();
  Log(RETRO_LOG_INFO, "files in %s, data from %s", settings.gameDir.c_str(),
      settings.dataDir.empty() ? "the installed data" : settings.dataDir.c_str());
  session = std::make_unique<Session>(settings);
  shutdownSent = false;
  pad.Reset();
}

void SendFrame() {
  const uint32_t* pixels = session->Pixels();
  if (pad.PickerOpen()) {
    shown.assign(pixels, pixels + 640 * 480);
    pad.DrawPicker(shown.data(), PixelFormat{16, 8, 0, 0});
    pixels = shown.data();
  }
  video_cb(pixels, 640, 480, 640 * sizeof(uint32_t));
}

void SendSound() {
  const std::vector<int16_t>& mono = session->Samples();
  stereo.resize(mono.size() * 2);
  for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  for (size_t at = 0; at < mono.size();) {  // the frontend may take fewer at a time
    const size_t taken = audio_batch_cb(stereo.data() + 2 * at, mono.size() - at);
    if (taken == 0) break;
    at += taken;
  }
}
}  // namespace

extern "C" {
RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t cb) {
  environ_cb = cb;
  bool noGame = true;
  cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
  cb(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(CoreVariables()));
  // RetroArch 1.14 sets the environment again later, without a log interface
  // (our messages went to standard error after that): the one given stays.
  retro_log_callback logging{};
  if (cb(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) && logging.log) log_cb = logging.log;
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { video_cb = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { audio_batch_cb = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { input_poll_cb = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { input_state_cb = cb; }

RETRO_API void retro_init(void) {}
RETRO_API void retro_deinit(void) { session.reset(); }

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "DORVEX";
  info->library_version = DORVEX_VERSION;
  info->valid_extensions = "";
  info->need_fullpath = false;
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry = {640, 480, 640, 480, 4.0f / 3.0f};
  info->timing = {double(SessionFramesPerSecond), double(SessionSampleRate)};
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

// Restart: the game from its title, with the files as they are now.
RETRO_API void retro_reset(void) {
  if (session) StartSession();
}

RETRO_API void retro_run(void) {
  input_poll_cb();
  if (!session) return;
  TakeChangedOptions();
  const uint32_t millis = uint32_t(session->Frames() * 1000 / SessionFramesPerSecond);
  for (const BiosKey& k : pad.Update(PadButtons(), millis)) session->Type(k);
  {
    std::lock_guard<std::mutex> lock(keysMutex);
    for (const BiosKey& k : keyboardKeys) session->Type(k);
    keyboardKeys.clear();
  }
  session->RunFrame();
  if (session->Ended() && !shutdownSent) {
    shutdownSent = true;
    Log(session->ExitCode() == 0 ? RETRO_LOG_INFO : RETRO_LOG_ERROR, "the game ended with exit code %d",
        session->ExitCode());
    environ_cb(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
  SendFrame();
  SendSound();
}

RETRO_API size_t retro_serialize_size(void) {
  if (!session) return 0;
  stateCache = session->SaveState();
  stateCacheFrame = session->Frames();
  return stateCache.size();
}

// A state does not fit a buffer of the size the frontend was told before the
// game went on (RetroArch's rewind keeps that size): the buffer is cleared, so
// that it loads as no state instead of one the frontend kept in it earlier.
RETRO_API bool retro_serialize(void* data, size_t size) {
  if (session && stateCacheFrame != session->Frames()) retro_serialize_size();
  if (!session || stateCache.empty() || size < stateCache.size()) {
    std::memset(data, 0, size);
    return false;
  }
  std::memcpy(data, stateCache.data(), stateCache.size());
  std::memset(static_cast<char*>(data) + stateCache.size(), 0, size - stateCache.size());
  return true;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  if (!session) return false;
  std::string state(static_cast<const char*>(data), size);
  state.resize(std::strlen(state.c_str()));  // a frontend's buffer may be longer than the state
  std::string why;
  if (!Session::IsState(state, why)) {
    Log(RETRO_LOG_ERROR, "cannot load the state: %s", why.c_str());
    return false;
  }
  stateCacheFrame = ~uint64_t(0);
  session.reset();
  session = Session::FromState(state, settings, why);
  if (!session) {
    Log(RETRO_LOG_ERROR, "cannot load the state: %s; the game starts afresh", why.c_str());
    StartSession();
    return false;
  }
  shutdownSent = false;
  pad.Reset();
  Log(RETRO_LOG_INFO, "state loaded: frame %llu", static_cast<unsigned long long>(session->Frames()));
  return true;
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!environ_cb(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Log(RETRO_LOG_ERROR, "the frontend cannot show XRGB8888 frames");
    return false;
  }
  retro_keyboard_callback callback{KeyboardEvent};
  environ_cb(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &callback);
  uint64_t quirks = RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
  environ_cb(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
  DescribeInputs();
  StartSession();
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }
RETRO_API void retro_unload_game(void) { session.reset(); }
RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
}
