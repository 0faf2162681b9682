// A small libretro frontend of our own for the tests: it loads the core with
// dlopen, answers the environment calls the core makes, keeps the last frame
// and the sound, and types keys through the core's keyboard callback and
// presses RetroPad buttons, all between frames.
#pragma once
#include <libretro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RetroFrontend {
 public:
  explicit RetroFrontend(const std::string& corePath);
  ~RetroFrontend();
  RetroFrontend(const RetroFrontend&) = delete;
  RetroFrontend& operator=(const RetroFrontend&) = delete;

  bool Opened() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  std::string saveDir, systemDir;
  std::map<std::string, std::string> options;  // the core's variables; unset: their first value
  bool optionsChanged = false;                 // told to the core once, at its next look

  bool Load();    // retro_load_game without content
  void Unload();  // retro_unload_game
  void Reset();   // retro_reset: the frontend's restart
  void Run(int frames = 1);

  // A key pressed and let go before the next frame, as RetroArch reports it.
  void Key(unsigned keycode, uint32_t character, uint16_t modifiers = 0);
  uint16_t joypad = 0;    // RetroPad buttons held, bit n = RETRO_DEVICE_ID_JOYPAD n
  int stickX = 0, stickY = 0;

  std::string Serialize();
  bool SerializeInto(std::string& buffer);  // retro_serialize into a buffer of the size given
  bool Unserialize(const std::string& state);

  // What the core handed over.
  std::vector<uint32_t> frame;  // the last frame, 640 x 480 XRGB8888
  unsigned width = 0, height = 0;
  uint64_t frames = 0;                 // retro_run calls
  std::vector<int16_t> sound;          // every stereo sample so far
  bool shutdownAsked = false;
  bool keyboardGiven() const { return keyboard_.callback != nullptr; }
  retro_system_av_info avInfo{};
  retro_pixel_format pixelFormat = RETRO_PIXEL_FORMAT_0RGB1555;
  std::map<std::string, std::string> variableDefaults;

 private:
  template <typename F>
  bool Find(F& f, const char* name);
  static bool RETRO_CALLCONV Environment(unsigned cmd, void* data);
  static void RETRO_CALLCONV Video(const void* data, unsigned w, unsigned h, size_t pitch);
  static size_t RETRO_CALLCONV AudioBatch(const int16_t* data, size_t frames);
  static void RETRO_CALLCONV InputPoll();
  static int16_t RETRO_CALLCONV InputState(unsigned port, unsigned device, unsigned index, unsigned id);

  void* handle_ = nullptr;
  std::string error_;
  retro_keyboard_callback keyboard_{};
  bool loaded_ = false;
  struct {
    void (*init)();
    void (*deinit)();
    unsigned (*apiVersion)();
    void (*setEnvironment)(retro_environment_t);
    void (*setVideo)(retro_video_refresh_t);
    void (*setAudioBatch)(retro_audio_sample_batch_t);
    void (*setInputPoll)(retro_input_poll_t);
    void (*setInputState)(retro_input_state_t);
    void (*getAvInfo)(retro_system_av_info*);
    bool (*loadGame)(const retro_game_info*);
    void (*unloadGame)();
    void (*run)();
    void (*reset)();
    size_t (*serializeSize)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
  } api_{};
};
