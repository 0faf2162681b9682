/*
 * Keeps the arguments without the program's name, numbered from 1, and turns text into 16-bit
 * integers. StrToInt reads blanks, sign, "$" and digits in one pass; a bad text gives 0, just as
 * "0" does.
 */
#include "pc/params.h"

#include <cctype>
#include <vector>

namespace {
std::vector<std::string> params;
}

void SetCommandLine(int argc, char** argv) {
  params.clear();
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
}

void SetParams(const std::vector<std::string>& list) { params = list; }

int ParamCount() { return int(params.size()); }

std::string ParamStr(int i) {
  if (i < 1 || i > ParamCount()) return "";
  return params[i - 1];
}

// Decimal must fit a signed 16-bit integer; "$" hexadecimal may use all 16
// bits ("$FFFF" is -1), as the run-time library's conversion allows.
int16_t StrToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  if (i >= text.size()) return 0;
  long value = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = text[i];
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (hex && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else return 0;
    value = value * (hex ? 16 : 10) + digit;
    // Tested after each digit, so value cannot overflow however long the text is. Decimal 32768
    // passes here because "-32768" is valid; without the minus sign it is turned down after the
    // loop.
    if (value > (hex ? 0xFFFF : 32768)) return 0;
  }
  if (hex) {
    int16_t v = int16_t(uint16_t(value));
    return negative ? int16_t(-v) : v;
  }
  if (negative) return int16_t(-value);
  if (value > 32767) return 0;
  return int16_t(value);
}
