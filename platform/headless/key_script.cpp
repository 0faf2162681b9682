/*
 * Turns key script text into a list of keys, groups, waits and shots, each tagged with its line
 * number. ParseKeyScript strips comments and splits each line at white space, and ParseKeyToken
 * tries one key form after another until one fits. An error clears the items and sets the error
 * text, so a caller gets either the whole script or none of it.
 */
#include "platform/headless/key_script.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {
// PC scan codes of the letter keys, A to Z.
const uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit's value; 0 comes first here although its code, 11, follows that of 9.
const uint8_t DigitScan[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};

const std::map<std::string, ScriptKey>& NamedKeys() {
  static const std::map<std::string, ScriptKey> keys = {
      {"Enter", {13, 28}}, {"Esc", {27, 1}},   {"Backspace", {8, 14}}, {"Tab", {9, 15}},
      {"Space", {32, 57}}, {"Up", {0, 72}},    {"Down", {0, 80}},      {"Left", {0, 75}},
      {"Right", {0, 77}},  {"Home", {0, 71}},  {"End", {0, 79}},       {"PgUp", {0, 73}},
      {"PgDn", {0, 81}},   {"Ins", {0, 82}},   {"Del", {0, 83}},       {"F11", {0, 133}},
      {"F12", {0, 134}},
  };
  return keys;
}

bool ParseNumber(const std::string& text, long max, long& value) {
  // Nine digits at most keep strtol from overflowing even a 32-bit long. A sign is refused below
  // as a non-digit.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return value <= max;
}

bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  std::string p(prefix);
  if (s.compare(0, p.size(), p) != 0) return false;
  rest = s.substr(p.size());
  return true;
}
}  // namespace

bool ParseKeyToken(const std::string& token, ScriptKey& key) {
  std::string rest;
  long n;
  if (token.size() == 1) {
    unsigned char c = token[0];
    // A space separates tokens and # starts a comment, so neither can stand for itself; "Space"
    // and "char:35" produce them.
    if (c < 33 || c > 126 || c == '#') return false;
    uint8_t scan = 0;
    // Both cases of a letter share a scan code, and only the character tells them apart.
    // Punctuation keeps scan code 0.
    if (std::isalpha(c)) scan = LetterScan[std::toupper(c) - 'A'];
    else if (std::isdigit(c)) scan = DigitScan[c - '0'];
    key = {c, scan};
    return true;
  }
  auto named = NamedKeys().find(token);
  if (named != NamedKeys().end()) {
    key = named->second;
    return true;
  }
  // F1 to F10 become 59 to 68. F11 and F12 do not continue that run and were already found in the
  // table above.
  if (token.size() >= 2 && token[0] == 'F' && ParseNumber(token.substr(1), 10, n) && n >= 1) {
    key = {0, uint8_t(58 + n)};
    return true;
  }
  if ((StartsWith(token, "Ctrl-", rest) || StartsWith(token, "Alt-", rest)) && rest.size() == 1 &&
      rest[0] >= 'A' && rest[0] <= 'Z') {
    const uint8_t scan = LetterScan[rest[0] - 'A'];
    // Ctrl-C gives character 3 and Alt-C character 0, both with scan code 46. The letter must be
    // upper case.
    key = token[0] == 'C' ? ScriptKey{uint8_t(rest[0] - 'A' + 1), scan} : ScriptKey{0, scan};
    return true;
  }
  if (StartsWith(token, "char:", rest) && ParseNumber(rest, 255, n)) {
    key = {uint8_t(n), 0};
    return true;
  }
  if (StartsWith(token, "scan:", rest) && ParseNumber(rest, 255, n)) {
    key = {0, uint8_t(n)};
    return true;
  }
  return false;
}

KeyScript ParseKeyScript(const std::string& text) {
  KeyScript script;
  std::istringstream lines(text);
  std::string lineText;
  int lineNo = 0;
  ScriptItem* group = nullptr;
  int groupLine = 0;
  auto fail = [&](const std::string& what, int line) {
    script.items.clear();
    script.error = what + " on line " + std::to_string(line);
  };
  while (std::getline(lines, lineText)) {
    ++lineNo;
    // Cut before the line is split, so a # ends the line even in the middle of a token, such as a
    // shot's file name.
    if (size_t hash = lineText.find('#'); hash != std::string::npos) lineText.erase(hash);
    std::istringstream tokens(lineText);
    std::string token;
    while (tokens >> token) {
      std::string rest;
      long n;
      ScriptKey key;
      if (token == "[") {
        // The comma runs fail first and then returns the emptied script.
        if (group) return fail("nested group \"[\"", lineNo), script;
        script.items.push_back({ScriptItem::Group, {}, 0, "", lineNo});
        // This pointer into the vector stays valid because nothing is appended to items while a
        // group is open: keys go into the group's own list, and waits, shots and nested groups are
        // refused.
        group = &script.items.back();
        groupLine = lineNo;
      } else if (token == "]") {
        if (!group) return fail("unexpected token \"]\"", lineNo), script;
        group = nullptr;
      } else if (ParseKeyToken(token, key)) {
        if (group) group->keys.push_back(key);
        else script.items.push_back({ScriptItem::Key, {key}, 0, "", lineNo});
      } else if (!group && StartsWith(token, "wait:", rest) && ParseNumber(rest, 100000000, n)) {
        script.items.push_back({ScriptItem::Wait, {}, uint32_t(n), "", lineNo});
      } else if (!group && StartsWith(token, "shot:", rest) && !rest.empty()) {
        script.items.push_back({ScriptItem::Shot, {}, 0, rest, lineNo});
      } else {
        return fail("unknown key script token \"" + token + "\"", lineNo), script;
      }
    }
  }
  // Reports the line of the opening bracket, since the end of the text would not show where the
  // group began.
  if (group) fail("group \"[\" not closed", groupLine);
  return script;
}
