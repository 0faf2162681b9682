/*
 * Reads both levels into a scratch Volume and copies it out only when both pass, so a bad setting
 * leaves the defaults.
 */
#include "hosts/common/audio/volume_setting.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool Percent(const std::string& text, int& out) {
  // Three digits keep n within 999, so it cannot overflow; "007" gives 7.
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > 100) return false;
  out = n;
  return true;
}
}  // namespace

bool ParseVolume(const std::string& text, Volume& v) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  Volume read;
  // A second comma stays in the speaker half and fails there: "70,1,2" leaves "1,2".
  if (!Percent(text.substr(0, comma), read.music) || !Percent(text.substr(comma + 1), read.speaker)) return false;
  v = read;
  return true;
}

Volume VolumeFromEnvironment() {
  Volume v;
  const char* text = std::getenv("DORVEX_VOLUME");
  if (text && !ParseVolume(text, v))
    std::fprintf(stderr, "DORVEX_VOLUME must be two percentages, music and speaker, such as 70,100, not \"%s\"\n", text);
  return v;
}
