// Screenshots of the emulated screen: PNG (through the DAC) or a raw dump of
// 307,200 colour numbers followed by the 48 bytes of 6-bit red, green, blue
// that colours 0..15 show.
#pragma once
#include <string>

bool WriteScreenShot(const std::string& file);
