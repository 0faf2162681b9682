/*
 * Opens a libretro core as a shared library and drives it through its C entry points, keeping what
 * the core hands back (picture, sound, option defaults, shutdown request) for a test to read. The
 * constructor resolves the entry points, registers the static callbacks and initialises the core;
 * after that Load, Run and Unload can be repeated, and the destructor unwinds in reverse order.
 * Calls go out through api_, and the core answers through the callbacks, which reach their object
 * through one pointer shared by all instances.
 */
#include "retro_frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Load, Run and the like set this before calling the core, so a callback fired inside the call
// lands in the object that made it.
RetroFrontend* current = nullptr;  // the callbacks carry no context

void RETRO_CALLCONV LogPrint(retro_log_level level, const char* format, ...) {
  if (level < RETRO_LOG_WARN) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
}  // namespace

template <typename F>
bool RetroFrontend::Find(F& f, const char* name) {
  f = reinterpret_cast<F>(dlsym(handle_, name));
  if (!f) error_ = std::string("the core has no ") + name;
  return f != nullptr;
}

RetroFrontend::RetroFrontend(const std::string& corePath) {
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a run; RTLD_LOCAL keeps
  // the core's symbols from later libraries.
  handle_ = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = dlerror();
    return;
  }
  // The chain stops at the first missing entry point, so error_ names that one.
  const bool found = Find(api_.init, "retro_init") && Find(api_.deinit, "retro_deinit") &&
                     Find(api_.apiVersion, "retro_api_version") &&
                     Find(api_.setEnvironment, "retro_set_environment") &&
                     Find(api_.setVideo, "retro_set_video_refresh") &&
                     Find(api_.setAudioBatch, "retro_set_audio_sample_batch") &&
                     Find(api_.setInputPoll, "retro_set_input_poll") &&
                     Find(api_.setInputState, "retro_set_input_state") &&
                     Find(api_.getAvInfo, "retro_get_system_av_info") &&
                     Find(api_.loadGame, "retro_load_game") && Find(api_.unloadGame, "retro_unload_game") &&
                     Find(api_.run, "retro_run") && Find(api_.reset, "retro_reset") && Find(api_.serializeSize, "retro_serialize_size") &&
                     Find(api_.serialize, "retro_serialize") && Find(api_.unserialize, "retro_unserialize");
  if (!found || api_.apiVersion() != RETRO_API_VERSION) {
    if (found) error_ = "the core speaks another API version";
    dlclose(handle_);
    // A null handle keeps the destructor from deinitialising a core that was never initialised.
    handle_ = nullptr;
    return;
  }
  current = this;
  // The environment callback has to be in place before init, since the core may query it from
  // there on.
  api_.setEnvironment(Environment);
  api_.setVideo(Video);
  api_.setAudioBatch(AudioBatch);
  api_.setInputPoll(InputPoll);
  api_.setInputState(InputState);
  api_.init();
}

RetroFrontend::~RetroFrontend() {
  if (!handle_) return;
  current = this;
  Unload();
  api_.deinit();
  dlclose(handle_);
  current = nullptr;
}

bool RetroFrontend::Load() {
  current = this;
  shutdownAsked = false;
  // Null content: the core starts without a game file. The counters and sound of an earlier load
  // stay, so a caller that needs frames from zero resets it.
  loaded_ = api_.loadGame(nullptr);
  if (loaded_) api_.getAvInfo(&avInfo);
  return loaded_;
}

void RetroFrontend::Unload() {
  // Lets the destructor call this after a test has already unloaded.
  if (!loaded_) return;
  current = this;
  api_.unloadGame();
  loaded_ = false;
}

void RetroFrontend::Reset() {
  current = this;
  shutdownAsked = false;
  api_.reset();
}

void RetroFrontend::Run(int n) {
  current = this;
  for (int i = 0; i < n; ++i) {
    api_.run();
    ++frames;
  }
}

void RetroFrontend::Key(unsigned keycode, uint32_t character, uint16_t modifiers) {
  if (!keyboard_.callback) return;
  keyboard_.callback(true, keycode, character, modifiers);
  keyboard_.callback(false, keycode, 0, modifiers);
}

std::string RetroFrontend::Serialize() {
  current = this;
  // The size is asked anew each time because a state can grow; an empty result means no size or a
  // refusal.
  std::string state(api_.serializeSize(), '\0');
  if (state.empty() || !api_.serialize(state.data(), state.size())) return {};
  return state;
}

bool RetroFrontend::SerializeInto(std::string& buffer) {
  current = this;
  return api_.serialize(buffer.data(), buffer.size());
}

bool RetroFrontend::Unserialize(const std::string& state) {
  current = this;
  return api_.unserialize(state.data(), state.size());
}

bool RetroFrontend::Environment(unsigned cmd, void* data) {
  RetroFrontend& f = *current;
  switch (cmd) {
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
      return true;
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) {
        std::string values = v->value;
        // "View; off|on" is cut after "; " to "off|on", then at the bar to "off", the default.
        values = values.substr(values.find("; ") + 2);
        f.variableDefaults[v->key] = values.substr(0, values.find('|'));
      }
      return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* v = static_cast<retro_variable*>(data);
      auto given = f.options.find(v->key);
      auto fallback = f.variableDefaults.find(v->key);
      // A test's own choice wins over the default. The pointer leads into the map's string, so it
      // holds only while that entry is unchanged.
      v->value = given != f.options.end() ? given->second.c_str()
                 : fallback != f.variableDefaults.end() ? fallback->second.c_str() : nullptr;
      return v->value != nullptr;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = f.optionsChanged;
      // Reading clears the flag, so one change is reported once.
      f.optionsChanged = false;
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = LogPrint;
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      f.pixelFormat = *static_cast<const retro_pixel_format*>(data);
      // Video copies four bytes a pixel, so other formats are refused.
      return f.pixelFormat == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard_ = *static_cast<const retro_keyboard_callback*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      *static_cast<const char**>(data) = f.systemDir.empty() ? nullptr : f.systemDir.c_str();
      return !f.systemDir.empty();
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      *static_cast<const char**>(data) = f.saveDir.empty() ? nullptr : f.saveDir.c_str();
      return !f.saveDir.empty();
    case RETRO_ENVIRONMENT_SHUTDOWN:
      // Only noted, as the core is still inside its own call here; unloading is left to the
      // caller.
      f.shutdownAsked = true;
      return true;
    default:
      return false;
  }
}

void RetroFrontend::Video(const void* data, unsigned w, unsigned h, size_t pitch) {
  RetroFrontend& f = *current;
  if (!data) return;  // a duplicate of the last frame
  f.width = w, f.height = h;
  f.frame.resize(size_t(w) * h);
  // Row by row, because pitch may exceed w * 4 while frame is packed without gaps.
  for (unsigned y = 0; y < h; ++y)
    std::memcpy(&f.frame[size_t(y) * w], static_cast<const uint8_t*>(data) + y * pitch, w * 4);
}

size_t RetroFrontend::AudioBatch(const int16_t* data, size_t frames) {
  // A frame is a left and right pair: 735 frames append 1470 values.
  current->sound.insert(current->sound.end(), data, data + 2 * frames);
  return frames;
}

void RetroFrontend::InputPoll() {}

int16_t RetroFrontend::InputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  const RetroFrontend& f = *current;
  if (port != 0) return 0;
  // Bit id of joypad is button id: with 1 << 8 held, id 8 gives 1 and the others 0.
  if (device == RETRO_DEVICE_JOYPAD) return id < 16 && (f.joypad >> id & 1) ? 1 : 0;
  if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT)
    return int16_t(id == RETRO_DEVICE_ID_ANALOG_X ? f.stickX : f.stickY);
  return 0;
}
