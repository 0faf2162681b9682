/*
 * Writes a run to a text file as it happens: a header first, then keys grouped under time stamps,
 * and last a line saying how the run ended. The open file doubles as the on/off switch, so key and
 * finish calls do nothing while it is null. Keys arrive through the hook that starting installs,
 * and the end line is written by the handler given to AtHalt.
 */
#include "replay/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "pc/clock.h"
#include "files/files.h"
#include "pc/host.h"
#include "pc/key_buffer.h"
#include "pc/params.h"
#include "pc/program.h"

namespace {
std::FILE* file = nullptr;
// True once a stamp has been written; the next stamp then starts with a newline to close that
// line.
bool lineOpen = false;
uint64_t lineMicros = 0;
KeyMoment lineMoment = KeyMoment::Clock;

bool endNoted = false;
RunEnd endCause = RunEnd::Exit;
uint64_t endMicros = 0;
KeyMoment endMoment = KeyMoment::Clock;

// A starting file as the game will find it; false when there is none it could
// read (a link the link rule refuses among them: what it points at may be
// another file of the player's, which a recording must not carry away).
bool ReadStartingFile(const std::string& name, std::string& bytes) {
  return ReadWholeRegularFile(ResolveFileName(name), SIZE_MAX, bytes);
}

void WriteStartingFile(const char* name) {
  std::string bytes;
  if (!ReadStartingFile(name, bytes)) {
    std::fprintf(file, "file:%s:none\n", name);
    return;
  }
  // An empty file gets one line without digits, which keeps it apart from a missing one; the loop
  // below would write nothing for it. 70 bytes become three lines of 32, 32 and 6 bytes.
  if (bytes.empty()) std::fprintf(file, "file:%s:\n", name);
  for (size_t at = 0; at < bytes.size(); at += 32) {
    std::fprintf(file, "file:%s:", name);
    for (size_t i = at; i < bytes.size() && i < at + 32; ++i)
      std::fprintf(file, "%02x", static_cast<unsigned char>(bytes[i]));
    std::fputc('\n', file);
  }
}

void WriteStamp(uint64_t micros, KeyMoment moment) {
  if (lineOpen) std::fputc('\n', file);
  std::fputs(StampToken(micros, moment).c_str(), file);
  lineOpen = true;
  lineMicros = micros;
  lineMoment = moment;
}
}  // namespace

bool StartRecording(const std::string& path, uint32_t seed) {
  file = std::fopen(path.c_str(), "w");
  if (!file) return false;
  TheKeyHooks.keyTaken = [](uint8_t ch, uint8_t scan) { RecordKey({ch, scan}); };
  AtHalt(FinishRecording);
  std::fprintf(file, "# A DORVEX recording; DORVEX_KEYS=<this file> replays it.\nrecord:%d\nseed:%u\n",
               RecordingVersion, seed);
  for (int i = 1; i <= ParamCount(); ++i)
    std::fprintf(file, "%s%s", ArgToken(ParamStr(i)).c_str(), i == ParamCount() ? "\n" : " ");
  WriteStartingFile("dorvex.dat");
  WriteStartingFile("dorvex.cfg");
  std::fflush(file);
  return true;
}

bool Recording() { return file != nullptr; }

void RecordKey(ScriptKey key) {
  if (!file) return;
  const uint64_t now = EmulatedMicros();
  const KeyMoment moment = CurrentKeyMoment();
  // Keys share a stamp only when both the microsecond and the KeyMoment match.
  if (!lineOpen || now != lineMicros || moment != lineMoment) WriteStamp(now, moment);
  std::fprintf(file, " %s", KeyToken(key).c_str());
  // Flushed at each key, so a run that dies early still leaves its keys in the file.
  std::fflush(file);
}

void NoteRunEnd(RunEnd why) {
  // The first cause noted wins, along with its moment; later calls change nothing.
  if (endNoted) return;
  endNoted = true;
  endCause = why;
  endMicros = EmulatedMicros();
  endMoment = CurrentKeyMoment();
}

void EndFromOutside(RunEnd why) {
  NoteRunEnd(why);
  EndLikeQuitItem();
}

void ResetRecording() {
  if (file) std::fclose(file);
  file = nullptr;
  lineOpen = false;
  lineMicros = 0;
  lineMoment = KeyMoment::Clock;
  endNoted = false;
  endCause = RunEnd::Exit;
  endMicros = 0;
  endMoment = KeyMoment::Clock;
}

void FinishRecording(int exitCode) {
  if (!file) return;
  // A noted end is stamped with the moment it was noted, not the later one at which Halt gets
  // here.
  if (endNoted) WriteStamp(endMicros, endMoment);
  else WriteStamp(EmulatedMicros(), CurrentKeyMoment());
  std::fprintf(file, " %s\n", EndToken(endNoted ? endCause : RunEnd::Exit, exitCode).c_str());
  std::fclose(file);
  file = nullptr;
}
