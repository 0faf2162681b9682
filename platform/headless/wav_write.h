// Writes 16-bit mono PCM as a WAV file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

bool WriteWav(const std::string& path, int sampleRate, const std::vector<int16_t>& samples);
