// Key scripts: the keys a replay types, with waits and screenshots between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptKey { uint8_t ch, scan; };

struct ScriptItem {
  enum Kind { Key, Group, Wait, Shot } kind;
  std::vector<ScriptKey> keys;  // one for Key, all of a Group
  uint32_t waitMs = 0;
  std::string shotFile;
  int line = 0;
};

struct KeyScript {
  std::vector<ScriptItem> items;
  std::string error;  // empty when the script parsed; else names the token and its line
};

KeyScript ParseKeyScript(const std::string& text);
// One key token ("a", "Enter", "Alt-N", "char:65", ...); false if it is not a key.
bool ParseKeyToken(const std::string& token, ScriptKey& key);
