// The command line as the run-time library offers it, and its text-to-integer
// conversion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void SetCommandLine(int argc, char** argv);
void SetParams(const std::vector<std::string>& params);  // a replay's recorded command line
int ParamCount();
std::string ParamStr(int i);  // "" when i is out of range

// Leading blanks skipped, optional sign, "$" for hexadecimal; 0 for anything
// that is not a whole 16-bit number.
int16_t StrToInt(const std::string& text);
