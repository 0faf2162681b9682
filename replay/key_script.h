// Key scripts: the keys a replay types, with waits and screenshots between them.
// A recording is a key script too: a header (format, seed, command line and the
// starting files) and keys stamped with the emulated microsecond at which they
// entered the keyboard buffer, then how the run ended.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/key_moment.h"

struct ScriptKey { uint8_t ch, scan; };

// One item of a parsed script, eight bytes. A group is one Group item whose
// value counts the Key items after it; a stamp is followed by the keys (or the
// end) that entered at its moment.
struct ScriptItem {
  enum Kind : uint8_t { Key, Group, Wait, Shot, Stamp, End } kind;
  uint8_t ch = 0, scan = 0;  // Key: the keystroke; Stamp: the KeyMoment; End: the RunEnd
  uint8_t high = 0;          // bits 32..39 of the value
  uint32_t low = 0;          // Group: keys; Wait: ms; Shot: index of its file; Stamp: µs; End: exit code
  uint64_t Value() const { return uint64_t(high) << 32 | low; }
  void SetValue(uint64_t v) {
    high = uint8_t(v >> 32);
    low = uint32_t(v);
  }
  ScriptKey AsKey() const { return {ch, scan}; }
};

// What a recording's header holds: the seed, the game's command line, and the
// starting dorvex.dat and dorvex.cfg (nullopt: the file was not there).
struct RecordingHeader {
  int version = 0;  // 0: not a recording
  std::optional<uint32_t> seed;
  std::vector<std::string> args;
  std::map<std::string, std::optional<std::string>> files;
};

struct KeyScript {
  std::vector<ScriptItem> items;
  std::vector<std::string> shotFiles;
  RecordingHeader header;
  std::string error;  // empty when the script parsed; else names the token and its line
};

constexpr int RecordingVersion = 1;
constexpr uint64_t MaxStampMicros = (uint64_t(1) << 40) - 1;  // about 12 days

// Parses a script line by line, so a long one needs no copy of its text.
class KeyScriptParser {
 public:
  bool AddLine(const std::string& line);  // false once an error was found
  KeyScript Finish();

 private:
  bool Token(const std::string& token);
  bool HeaderToken(const std::string& token);
  bool Fail(const std::string& what);

  KeyScript script_;
  int line_ = 0;
  size_t groupAt_ = 0;
  int groupLine_ = 0;
  bool inGroup_ = false;
  bool headerOpen_ = false;  // a recording's header tokens may still come
  bool stamped_ = false;     // a stamp came before the keys of a recording
  bool firstToken_ = true;
};

KeyScript ParseKeyScript(const std::string& text);
// One key token ("a", "Enter", "Alt-N", "char:65", "char:59:39", ...); false if it is not a key.
bool ParseKeyToken(const std::string& token, ScriptKey& key);
// The token a recording writes for a keystroke: the plain name where one
// gives exactly this keystroke, else "char:N:S".
std::string KeyToken(ScriptKey key);

// The forms of a recording's own tokens, for the writer.
std::string StampToken(uint64_t micros, KeyMoment moment);
std::string EndToken(RunEnd end, int exitCode);
std::string ArgToken(const std::string& arg);
