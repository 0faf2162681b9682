/*
 * Runs the game headless from a test and reads back what it left behind. A scratch directory is
 * made first, then a run writes the key script into it, starts the binary there through the shell,
 * and turns the exit code, output, trace and optional WAV into one result. The trace helpers then
 * pick events out of that result. Files in the directory stay between runs, so a second run in it
 * sees the settings the first one wrote.
 */
#include "scenario.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

namespace {
// The scratch directories go when the test program ends (forked children end
// without running this).
struct ScratchDirs {
  std::vector<fs::path> made;
  ~ScratchDirs() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    for (const fs::path& dir : made) fs::remove_all(dir, ignored);
  }
} scratchDirs;
}  // namespace

fs::path MakeScratchDir(const std::string& name, const std::map<std::string, std::string>& files) {
  // The process id keeps test programs running at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("dorvex_sound_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  scratchDirs.made.push_back(dir);
  for (const auto& entry : fs::directory_iterator(DORVEX_DATA_DIR))
    fs::create_symlink(entry.path(), dir / entry.path().filename());
  for (const auto& [file, text] : files) {
    // The name may be a link into the data directory; writing through it would overwrite the
    // shared file, so the link goes first.
    fs::remove(dir / file);
    WriteFile(dir / file, text);
  }
  return dir;
}

namespace {
std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // "120 ReadKey 49" becomes 120 and "ReadKey 49"; a line that does not start with a number
    // makes stoull throw.
    const size_t blank = line.find(' ');
    lines.push_back({std::stoull(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return lines;
}

std::vector<int16_t> ParseWav(const std::string& bytes) {
  std::vector<int16_t> samples;
  // Samples are little-endian after a 44-byte header: bytes 34 12 (hex) give 0x1234. An odd last
  // byte is dropped, and a missing file gives no samples.
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return samples;
}
}  // namespace

RunResult RunDorvex(const fs::path& dir, const std::string& keys, bool withWav, uint32_t seed,
                    const std::vector<std::string>& args) {
  WriteFile(dir / "keys.txt", keys);
  // Otherwise a run that wrote no trace or WAV would be judged by the previous run's.
  fs::remove(dir / "trace.txt");
  fs::remove(dir / "out.wav");
  std::string command = "cd " + Quote(dir.string()) + " && env DORVEX_HEADLESS=1 DORVEX_SEED=" +
                        std::to_string(seed) + " DORVEX_KEYS=keys.txt DORVEX_TRACE=trace.txt" +
                        (withWav ? " DORVEX_WAV=out.wav" : "") + " " + Quote(DORVEX_BINARY);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " > out.txt 2> err.txt";
  RunResult r;
  const int status = std::system(command.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(dir / "out.txt");
  r.err = ReadFile(dir / "err.txt");
  r.trace = ParseTrace(ReadFile(dir / "trace.txt"));
  if (withWav) r.wav = ParseWav(ReadFile(dir / "out.wav"));
  return r;
}

std::vector<std::string> Events(const std::vector<TraceLine>& trace,
                                const std::vector<std::string>& prefixes) {
  std::vector<std::string> events;
  for (const TraceLine& line : trace)
    for (const std::string& p : prefixes)
      if (line.event.rfind(p, 0) == 0) {
        events.push_back(line.event);
        // A line that matches several prefixes is listed once.
        break;
      }
  return events;
}

int Find(const std::vector<TraceLine>& trace, const std::string& event, size_t from) {
  // The search includes `from` itself, so pass the last hit plus one to go on.
  for (size_t i = from; i < trace.size(); ++i)
    if (trace[i].event == event) return int(i);
  return -1;
}

// Title, 31 empty sample slots, one position playing pattern 0, the "M.K."
// tag of a four-channel module, and one pattern of 64 empty rows.
std::string SilentModule() {
  std::string mod(20, '\0');
  mod.replace(0, 7, "silence");
  mod += std::string(31 * 30, '\0');
  mod += char(1);
  mod += char(127);
  mod += std::string(128, '\0');
  // The tag must lie at byte 1080: 20 + 31 * 30 + 2 + 128.
  mod += "M.K.";
  mod += std::string(64 * 4 * 4, '\0');
  return mod;
}
