/*
 * Plays a key script through the headless program and plays the same keys through the libretro
 * core, so that the two runs can be compared. The headless run leaves a recording with time
 * stamps, which PlanKeys joins with the script into a list of keys, times and shots. PlayKeys then
 * feeds that list to the front end frame by frame, keeping the recorded distances between keys and
 * saving the picture where the script takes a shot. The readers turn player files, traces and PNG
 * files into values that a test can compare.
 */
#include "core_play.h"

#include <png.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Multiplying before dividing keeps the rounding from adding up: frames 1, 2 and 3 end at 16666,
// 33333 and 50000.
uint64_t FrameEndMicros(uint64_t frame) { return frame * 1000000 / 60; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name is compared in lower case, so DORVEX.dat is found too. No such file gives an empty
// string, the same as an empty file.
std::string PlayerFileIn(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "dorvex.dat") return ReadFile(entry.path());
  }
  return {};
}

// The program runs inside dir, so the relative names of the script, recording and trace land
// there. The caller's environment comes after the fixed settings and can therefore override them.
// Returns the exit code, or -1 if the shell did not exit normally.
int PlayHeadless(const fs::path& dir, const ScriptRun& run, const std::string& environment) {
  fs::create_directories(dir);
  if (!run.soundSetting.empty()) std::ofstream(dir / "dorvex.cfg") << "sound=\r\n" << run.soundSetting << "\r\n";
  std::ofstream(dir / "keys.txt") << run.keys << "\n";
  const std::string command = "cd '" + dir.string() +
                              "' && env DORVEX_HEADLESS=1 DORVEX_SEED=7 DORVEX_KEYS=keys.txt DORVEX_RECORD=run.keys "
                              "DORVEX_TRACE=trace.txt " + environment + " '"
                              DORVEX_BINARY "' " + run.gameArgs + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script knows the shots and the recording knows the times, so the keys of both are matched
// one by one. A different key, or one too many or too few, gives an empty plan. Shots are kept
// with the key that follows them; those after the last key are left out.
std::vector<PlannedKey> PlanKeys(const std::string& scriptText, const std::string& recordingText) {
  const KeyScript script = ParseKeyScript(scriptText);
  const KeyScript recording = ParseKeyScript(recordingText);
  std::vector<PlannedKey> plan;
  std::vector<std::string> shots;
  for (const ScriptItem& item : script.items) {
    if (item.kind == ScriptItem::Shot) shots.push_back(script.shotFiles[item.low]);
    if (item.kind != ScriptItem::Key) continue;
    plan.push_back({item.AsKey(), 0, shots});
    shots.clear();
  }
  size_t next = 0;
  // A stamp holds for every key after it until the next stamp, so keys typed together get the same
  // time.
  uint64_t stamp = 0;
  for (const ScriptItem& item : recording.items) {
    if (item.kind == ScriptItem::Stamp) stamp = item.Value();
    if (item.kind != ScriptItem::Key) continue;
    if (next >= plan.size() || plan[next].key.ch != item.ch || plan[next].key.scan != item.scan) return {};
    plan[next++].micros = stamp;
  }
  if (next != plan.size()) return {};
  return plan;
}

std::map<std::string, std::string> OptionsFor(const std::string& gameArgs) {
  std::map<std::string, std::string> o;
  std::istringstream in(gameArgs);
  std::string word;
  while (in >> word) {
    if (word == "v" && in >> word) o["dorvex_thin_delay"] = word;
    if (word == "h") o["dorvex_fixed_floor"] = "on";
    if (word == "e") o["dorvex_idle"] = "off";
  }
  return o;
}

// Enter (13) and Backspace (8) also lie in the range 1 to 26 and must be tested before the Ctrl
// letters, or 13 would become Ctrl-M. Ctrl-L is 12, which gives RETROK_a + 11. A character of 0 is
// looked up by its scan code. On false, out is left as it was.
bool RetroKeyFor(ScriptKey k, RetroKey& out) {
  if (k.ch >= 'a' && k.ch <= 'z') out = {unsigned(RETROK_a + (k.ch - 'a')), k.ch, 0};
  else if (k.ch >= 'A' && k.ch <= 'Z') out = {unsigned(RETROK_a + (k.ch - 'A')), k.ch, RETROKMOD_SHIFT};
  else if (k.ch >= '0' && k.ch <= '9') out = {unsigned(RETROK_0 + (k.ch - '0')), k.ch, 0};
  else if (k.ch == ' ') out = {RETROK_SPACE, ' ', 0};
  else if (k.ch == 13) out = {RETROK_RETURN, 13, 0};
  else if (k.ch == 27) out = {RETROK_ESCAPE, 27, 0};
  else if (k.ch == 8) out = {RETROK_BACKSPACE, 8, 0};
  else if (k.ch >= 1 && k.ch <= 26) out = {unsigned(RETROK_a + (k.ch - 1)), 0, RETROKMOD_CTRL};
  else if (k.ch != 0) return false;
  if (k.ch != 0) return true;
  static const std::map<uint8_t, unsigned> Extended = {
      {72, RETROK_UP},   {80, RETROK_DOWN},   {75, RETROK_LEFT}, {77, RETROK_RIGHT},
      {71, RETROK_HOME}, {79, RETROK_END},    {73, RETROK_PAGEUP}, {81, RETROK_PAGEDOWN},
      {59, RETROK_F1},   {60, RETROK_F2},     {61, RETROK_F3},
  };
  const auto found = Extended.find(k.scan);
  if (found == Extended.end()) return false;
  out = {found->second, 0, RETROKMOD_NUMLOCK};
  return true;
}

// Enters the keys from `from` up to but not including `to`, one Run per frame. It stops when the
// key at `to` would be due, so a later call can go on from there, or after maxFrames.
void PlayKeys(RetroFrontend& f, const std::vector<PlannedKey>& plan, size_t from, size_t to, Shots& shots,
              uint64_t maxFrames) {
  if (from >= to) return;
  size_t next = from;
  // A call that starts in the middle of the plan keeps the recorded gap, counted from the frame
  // the front end has reached, since its clock may have drifted from the recording.
  uint64_t due = from == 0 ? plan[0].micros : FrameEndMicros(f.frames) + (plan[from].micros - plan[from - 1].micros);
  for (uint64_t frame = 0; frame < maxFrames; ++frame) {
    const uint64_t now = FrameEndMicros(f.frames);
    if (next == to && due <= now) return;
    // The keys that entered together enter together; the next one keeps its
    // distance from them, so the program is as ready for it as it was.
    for (const size_t first = next; next < to && due <= now && plan[next].micros == plan[first].micros; ++next) {
      // Saved before the key goes in: the shot shows the screen that the key answers.
      for (const std::string& shot : plan[next].shots) shots[fs::path(shot).filename().string()] = f.frame;
      RetroKey k;
      if (RetroKeyFor(plan[next].key, k)) f.Key(k.keycode, k.character, k.modifiers);
      // The gap is counted from the frame in which the key really entered. Stamps of 105000,
      // 105000 and 155000: the first two enter at the end of frame 7, at 116666, and the third is
      // due at 166666, which is frame 10.
      if (next + 1 < plan.size()) due = now + (plan[next + 1].micros - plan[first].micros);
    }
    f.Run();
    // Tested after Run, so that the last key still gets a frame.
    if (next == plan.size()) return;
  }
}

// Without such a shot the result is the size of the plan, which PlayKeys takes as its end.
size_t KeyIndex(const std::vector<PlannedKey>& plan, const std::string& shotBefore) {
  for (size_t i = 0; i < plan.size(); ++i)
    for (const std::string& shot : plan[i].shots)
      if (fs::path(shot).filename() == shotBefore) return i;
  return plan.size();
}

Shots PlayThroughCore(RetroFrontend& f, const std::vector<PlannedKey>& plan, uint64_t maxFrames, int tailFrames) {
  Shots shots;
  const uint64_t start = f.frames;
  PlayKeys(f, plan, 0, plan.size(), shots, maxFrames);
  // The tail counts down only once the core has asked to shut down; until then frames run on, up
  // to maxFrames for keys and tail together. The count drops before the Run, so a tailFrames of 3
  // gives two more frames.
  for (int tail = tailFrames; tail > 0 && f.frames - start < maxFrames;) {
    if (f.shutdownAsked) --tail;
    if (tail > 0) f.Run();
  }
  return shots;
}

// Keeps what follows " ReadKey ", which is 9 characters long, and drops whatever stands before it
// on the line, so only the keys and their order are compared.
std::vector<std::string> ReadKeysOfTrace(const fs::path& path) {
  std::vector<std::string> keys;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);)
    if (const size_t at = line.find(" ReadKey "); at != std::string::npos) keys.push_back(line.substr(at + 9));
  return keys;
}

// Gives one value per pixel, row after row without padding, or an empty list if the file cannot be
// read.
std::vector<uint32_t> ReadPngPixels(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // XRGB8888 in memory on a little-endian machine, alpha 255
  std::vector<uint32_t> pixels(image.width * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  // Clears the alpha byte, which would otherwise make every pixel differ from a frame that has 0
  // there.
  for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
  return pixels;
}
