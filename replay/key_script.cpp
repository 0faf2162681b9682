/*
 * Reads key scripts and recordings from text into a list of ScriptItems, and writes keys, times,
 * ends and arguments back as tokens. ParseKeyScript feeds lines to AddLine, which cuts them at
 * blanks and passes each piece to Token; Token tries the header, then groups, keys, times, ends,
 * waits and shots. The first error stops the parse and is kept in the script, and Finish then
 * empties the item list.
 */
#include "replay/key_script.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "files/files.h"

namespace {
// PC scan codes of the letter keys, A to Z.
const uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit's value, so 0 comes first although its key sits after 9.
const uint8_t DigitScan[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Read both ways: ParseKeyToken looks up the name, KeyToken the key. A ch of 0 marks a key that
// gives no character, told apart by its scan code alone.
struct NamedKey { const char* name; ScriptKey key; };
const NamedKey NamedKeys[] = {
    {"Enter", {13, 28}}, {"Esc", {27, 1}},   {"Backspace", {8, 14}}, {"Tab", {9, 15}},
    {"Space", {32, 57}}, {"Up", {0, 72}},    {"Down", {0, 80}},      {"Left", {0, 75}},
    {"Right", {0, 77}},  {"Home", {0, 71}},  {"End", {0, 79}},       {"PgUp", {0, 73}},
    {"PgDn", {0, 81}},   {"Ins", {0, 82}},   {"Del", {0, 83}},       {"F11", {0, 133}},
    {"F12", {0, 134}},
};

struct NamedEnd { const char* name; RunEnd end; };
const NamedEnd OutsideEnds[] = {{"SIGINT", RunEnd::Interrupt},
                                {"SIGTERM", RunEnd::Terminate},
                                {"close", RunEnd::WindowClosed},
                                {"script", RunEnd::ScriptUsedUp}};

// The starting files a recording may carry.
const char* const EmbeddedFiles[] = {"dorvex.dat", "dorvex.cfg"};

// Digits only, so signs and blanks are refused. The limit of 13 digits keeps strtoull far from
// overflow, and also refuses longer numbers padded with zeros.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 13) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return value <= max;
}

bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  std::string p(prefix);
  if (s.compare(0, p.size(), p) != 0) return false;
  rest = s.substr(p.size());
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes decoded before a bad digit stay in the output: "41zz" appends "A" and then returns false.
// Callers have to treat false as the end of the parse.
bool AppendHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += char(hi * 16 + lo);
  }
  return true;
}

// "%XX" stands for a byte that cannot stand in a token as itself.
bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow the percent sign: "%4" fails here with 2 >= 2, while "%41" passes and
    // gives "A".
    if (i + 2 >= text.size()) return false;
    if (!AppendHex(text.substr(i + 1, 2), out)) return false;
    i += 2;
  }
  return true;
}

// A shot is a new file of a plain name in the run's own directory: a script
// (a recording is one, and recordings are passed around) may not name a path
// elsewhere, a device, or one of the game's own files.
std::string ShotNameProblem(const std::string& name) {
  // Returns the reason a name is refused, or an empty string when it may be used.
  if (name.find('/') != std::string::npos || name == "." || name == "..")
    return "a shot is a plain file name, without \"/\", in the directory of the run";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32) return "a shot's name has no control characters";
  if (IsGameFileName(name)) return "a shot never takes the name of one of the game's files";
  return "";
}
}  // namespace

bool ParseKeyToken(const std::string& token, ScriptKey& key) {
  std::string rest;
  uint64_t n, s;
  if (token.size() == 1) {
    unsigned char c = token[0];
    // "#" is left out because AddLine cuts the line there. Punctuation is accepted with scan code
    // 0, since only letters and digits have tables.
    if (c < 33 || c > 126 || c == '#') return false;
    uint8_t scan = 0;
    if (std::isalpha(c)) scan = LetterScan[std::toupper(c) - 'A'];
    else if (std::isdigit(c)) scan = DigitScan[c - '0'];
    key = {c, scan};
    return true;
  }
  for (const NamedKey& named : NamedKeys)
    if (token == named.name) {
      key = named.key;
      return true;
    }
  // F1 to F10 have consecutive scan codes, 59 to 68. F11 and F12 lie outside that run and are
  // found in NamedKeys above.
  if (token.size() >= 2 && token[0] == 'F' && ParseNumber(token.substr(1), 10, n) && n >= 1) {
    key = {0, uint8_t(58 + n)};
    return true;
  }
  if ((StartsWith(token, "Ctrl-", rest) || StartsWith(token, "Alt-", rest)) && rest.size() == 1 &&
      rest[0] >= 'A' && rest[0] <= 'Z') {
    const uint8_t scan = LetterScan[rest[0] - 'A'];
    // Ctrl gives the letter's place in the alphabet as the character, Alt gives none: Ctrl-C is
    // {3, 46} and Alt-C is {0, 46}.
    key = token[0] == 'C' ? ScriptKey{uint8_t(rest[0] - 'A' + 1), scan} : ScriptKey{0, scan};
    return true;
  }
  if (StartsWith(token, "char:", rest)) {
    const size_t colon = rest.find(':');
    // Without a second number the scan code is 0: char:97 is {97, 0}, char:97:30 is {97, 30}.
    if (colon == std::string::npos && ParseNumber(rest, 255, n)) {
      key = {uint8_t(n), 0};
      return true;
    }
    if (colon != std::string::npos && ParseNumber(rest.substr(0, colon), 255, n) &&
        ParseNumber(rest.substr(colon + 1), 255, s)) {
      key = {uint8_t(n), uint8_t(s)};
      return true;
    }
    return false;
  }
  if (StartsWith(token, "scan:", rest) && ParseNumber(rest, 255, n)) {
    key = {0, uint8_t(n)};
    return true;
  }
  return false;
}

// Gathers candidate names, the most readable first, and returns the first one that ParseKeyToken
// turns back into exactly this key. {97, 30} becomes "a"; {97, 0} cannot, because "a" reads back
// with scan code 30, so it becomes "char:97". The order matters: {0, 30} is written "Alt-A" and
// not "scan:30".
std::string KeyToken(ScriptKey key) {
  std::vector<std::string> names;
  if (key.ch >= 33 && key.ch <= 126 && key.ch != '#') names.emplace_back(1, char(key.ch));
  for (const NamedKey& named : NamedKeys)
    if (named.key.ch == key.ch && named.key.scan == key.scan) names.emplace_back(named.name);
  if (key.ch == 0 && key.scan >= 59 && key.scan <= 68) names.push_back("F" + std::to_string(key.scan - 58));
  for (int i = 0; i < 26; ++i)
    if (key.scan == LetterScan[i]) {
      if (key.ch == i + 1) names.push_back(std::string("Ctrl-") + char('A' + i));
      if (key.ch == 0) names.push_back(std::string("Alt-") + char('A' + i));
    }
  if (key.ch == 0) names.push_back("scan:" + std::to_string(key.scan));
  if (key.scan == 0) names.push_back("char:" + std::to_string(key.ch));
  for (const std::string& name : names) {
    ScriptKey back;
    if (ParseKeyToken(name, back) && back.ch == key.ch && back.scan == key.scan) return name;
  }
  // Spells out both numbers for a key that no shorter name gives back, such as {97, 99}.
  return "char:" + std::to_string(key.ch) + ":" + std::to_string(key.scan);
}

// The suffix records the kind of moment, and Token reads it back: 1500000 at a Poll is
// "@1500000?", at a Read "@1500000!".
std::string StampToken(uint64_t micros, KeyMoment moment) {
  const char* suffix = moment == KeyMoment::Poll ? "?" : moment == KeyMoment::Read ? "!" : "";
  return "@" + std::to_string(micros) + suffix;
}

// The exit code is written only for an end that is not in OutsideEnds.
std::string EndToken(RunEnd end, int exitCode) {
  for (const NamedEnd& e : OutsideEnds)
    if (e.end == end) return std::string("end:") + e.name;
  return exitCode == 0 ? "end:quit" : "end:error:" + std::to_string(exitCode);
}

std::string ArgToken(const std::string& arg) {
  static const char hex[] = "0123456789ABCDEF";
  std::string token = "arg:";
  for (unsigned char c : arg) {
    // Blanks and "#" would split or cut the token, and "%" starts an escape, so these are escaped
    // too: "a b" becomes "arg:a%20b". The unsigned char keeps c >> 4 within the hex table for
    // bytes above 127.
    if (c > 32 && c < 127 && c != '%' && c != '#') {
      token += char(c);
    } else {
      token += '%';
      token += hex[c >> 4];
      token += hex[c & 15];
    }
  }
  return token;
}

bool KeyScriptParser::Fail(const std::string& what) {
  // Only the first error is kept. The constant false lets callers write return Fail(...).
  if (script_.error.empty()) script_.error = what + " on line " + std::to_string(line_);
  return false;
}

// The header's tokens: the seed, the arguments and the embedded files.
bool KeyScriptParser::HeaderToken(const std::string& token) {
  std::string rest;
  uint64_t n;
  RecordingHeader& h = script_.header;
  if (StartsWith(token, "seed:", rest)) {
    if (!ParseNumber(rest, UINT32_MAX, n) || h.seed) return Fail("bad or second seed \"" + token + "\"");
    h.seed = uint32_t(n);
    return true;
  }
  if (StartsWith(token, "arg:", rest)) {
    std::string arg;
    if (!Unescape(rest, arg)) return Fail("bad argument \"" + token + "\"");
    h.args.push_back(arg);
    return true;
  }
  if (StartsWith(token, "file:", rest)) {
    const size_t colon = rest.find(':');
    const std::string name = rest.substr(0, colon), data = colon == std::string::npos ? "" : rest.substr(colon + 1);
    bool known = false;
    for (const char* f : EmbeddedFiles) known = known || name == f;
    if (!known || colon == std::string::npos) return Fail("unknown embedded file \"" + token + "\"");
    // The first mention creates an empty file and later tokens append to it, so the bytes may be
    // spread over several tokens: 4142 and then 43 give "ABC".
    auto [at, added] = h.files.try_emplace(name, std::string());
    // "none" is not hex, so it cannot be mistaken for bytes. It leaves the entry without a value,
    // which differs from an empty file, and bytes after it are refused below.
    if (data == "none") {
      if (!added) return Fail("\"" + token + "\" after the file's bytes");
      at->second.reset();
      return true;
    }
    if (!at->second || !AppendHex(data, *at->second)) return Fail("bad file bytes \"" + token + "\"");
    return true;
  }
  return false;
}

bool KeyScriptParser::Token(const std::string& token) {
  std::string rest;
  uint64_t n;
  ScriptKey key;
  const bool first = firstToken_;
  // Cleared whatever the token is, so "record:" counts only as the script's very first token;
  // comments ahead of it do no harm.
  firstToken_ = false;
  const bool recording = script_.header.version != 0;
  if (first && StartsWith(token, "record:", rest)) {
    if (!ParseNumber(rest, 1000, n) || n != RecordingVersion)
      return Fail("recording format \"" + token + "\" is not " + std::to_string(RecordingVersion));
    script_.header.version = int(n);
    headerOpen_ = true;
    return true;
  }
  if (recording && !script_.items.empty() && script_.items.back().kind == ScriptItem::End)
    return Fail("\"" + token + "\" after the end of the recording");
  if (headerOpen_ && HeaderToken(token)) return true;
  // HeaderToken returns false both for a token it does not know and for one it refused; only the
  // error tells them apart.
  if (!script_.error.empty()) return false;
  // Brackets are tested before ParseKeyToken, which would take them for ordinary keys.
  if (token == "[") {
    if (recording) return Fail("group \"[\" in a recording");
    if (inGroup_) return Fail("nested group \"[\"");
    inGroup_ = true;
    // An index, not a pointer, because push_back may move the items. Each key inside the group
    // raises this item's low: "[ a b ]" gives a Group with low 2, then two Key items. Waits and
    // shots are refused inside, so the counted keys lie side by side, as KeyFeeder::DeliverNext
    // needs.
    groupAt_ = script_.items.size();
    groupLine_ = line_;
    script_.items.push_back({ScriptItem::Group});
  } else if (token == "]") {
    if (!inGroup_) return Fail("unexpected token \"]\"");
    inGroup_ = false;
  } else if (ParseKeyToken(token, key)) {
    // stamped_ stays set after the first time, so several keys may follow one stamp.
    if (recording && !stamped_) return Fail("key \"" + token + "\" without a time");
    script_.items.push_back({ScriptItem::Key, key.ch, key.scan});
    if (inGroup_) script_.items[groupAt_].low++;
  } else if (recording && token.size() > 1 && token[0] == '@') {
    std::string digits = token.substr(1);
    KeyMoment moment = KeyMoment::Clock;
    // The token has at least one character after "@", so back() is valid. A bare "@?" leaves no
    // digits and ParseNumber refuses it.
    if (digits.back() == '?' || digits.back() == '!') {
      moment = digits.back() == '?' ? KeyMoment::Poll : KeyMoment::Read;
      digits.pop_back();
    }
    if (!ParseNumber(digits, MaxStampMicros, n)) return Fail("bad time \"" + token + "\"");
    ScriptItem stamp{ScriptItem::Stamp, uint8_t(moment)};
    stamp.SetValue(n);
    // Looks back to the nearest stamp only, which is enough because each was checked in turn.
    // Equal times are allowed.
    for (auto it = script_.items.rbegin(); it != script_.items.rend(); ++it)
      if (it->kind == ScriptItem::Stamp) {
        if (it->Value() > n) return Fail("time \"" + token + "\" before the one ahead of it");
        break;
      }
    script_.items.push_back(stamp);
    // The first time closes the header: a seed, argument or file token after it is an unknown
    // token.
    headerOpen_ = false;
    stamped_ = true;
  } else if (recording && StartsWith(token, "end:", rest)) {
    if (!stamped_) return Fail("end \"" + token + "\" without a time");
    // An End item holds the RunEnd in ch and the exit code in low. "end:quit" keeps low at 0,
    // which is why "end:error:0" is refused.
    ScriptItem end{ScriptItem::End, uint8_t(RunEnd::Exit)};
    bool known = rest == "quit";
    std::string code;
    if (StartsWith(rest, "error:", code) && ParseNumber(code, 255, n) && n > 0) {
      end.low = uint32_t(n);
      known = true;
    }
    for (const NamedEnd& e : OutsideEnds)
      if (rest == e.name) {
        end.ch = uint8_t(e.end);
        known = true;
      }
    if (!known) return Fail("unknown end \"" + token + "\"");
    script_.items.push_back(end);
  } else if (!inGroup_ && !recording && StartsWith(token, "wait:", rest) && ParseNumber(rest, 100000000, n)) {
    ScriptItem wait{ScriptItem::Wait};
    wait.low = uint32_t(n);
    script_.items.push_back(wait);
  } else if (!inGroup_ && StartsWith(token, "shot:", rest) && !rest.empty()) {
    if (const std::string why = ShotNameProblem(rest); !why.empty())
      return Fail("\"" + token + "\": " + why);
    for (const std::string& taken : script_.shotFiles)
      if (taken == rest) return Fail("\"" + token + "\": a second shot of that name");
    ScriptItem shot{ScriptItem::Shot};
    // The item holds the name's index in shotFiles, so it has to be read before the name is added.
    shot.low = uint32_t(script_.shotFiles.size());
    script_.shotFiles.push_back(rest);
    script_.items.push_back(shot);
  } else {
    return Fail("unknown key script token \"" + token + "\"");
  }
  return true;
}

bool KeyScriptParser::AddLine(const std::string& text) {
  ++line_;
  if (!script_.error.empty()) return false;
  size_t at = 0;
  // "#" starts a comment even inside a token: "a#b" yields just "a".
  const size_t end = std::min(text.find('#'), text.size());
  while (at < end) {
    while (at < end && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t stop = at;
    while (stop < end && !std::isspace(static_cast<unsigned char>(text[stop]))) ++stop;
    // Blanks before the end leave an empty piece, which is not a token.
    if (stop > at && !Token(text.substr(at, stop - at))) return false;
    at = stop;
  }
  return true;
}

KeyScript KeyScriptParser::Finish() {
  if (script_.error.empty() && inGroup_) {
    // Puts the error on the line of the opening bracket, since a group may run over several lines.
    line_ = groupLine_;
    Fail("group \"[\" not closed");
  }
  if (!script_.error.empty()) {
    // A script with an error has no items left to play; the error itself stays for the caller.
    script_.items.clear();
    script_.shotFiles.clear();
  }
  script_.items.shrink_to_fit();
  // Moves the member out, so the parser is spent after this call.
  return std::move(script_);
}

KeyScript ParseKeyScript(const std::string& text) {
  KeyScriptParser parser;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!parser.AddLine(line)) break;
  return parser.Finish();
}
