// Measurements of rendered sound, for the sound report tool and the tests:
// K-weighted loudness, peaks, the components of a tone, and the energy above a
// frequency around a moment. Samples are in 16-bit units (full scale 32768).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct Wav {
  int rate = 0;
  std::vector<double> samples;  // the first channel
};
// Reads a 16-bit PCM WAV file; on failure returns false with the reason.
bool ReadWav(const std::string& path, Wav& wav, std::string& error);

// Integrated loudness in LUFS of x[from, to), as ITU-R BS.1770-4 defines it:
// K-weighting, mean square over 400 ms blocks every 100 ms, an absolute gate
// at -70 LUFS and a relative gate 10 LU below the mean of the blocks above it.
// A stretch shorter than one block is measured as one block. -inf if silent.
double IntegratedLoudness(const std::vector<double>& x, int rate, size_t from, size_t to);

// The largest magnitude in x[from, to).
double Peak(const std::vector<double>& x, size_t from, size_t to);

// Amplitude spectrum of x[from, from + n) (n a power of two) under a 4-term
// Blackman-Harris window (side lobes 92 dB down), scaled so that a sine of
// amplitude A shows as A in its peak bin. Bin k is k * rate / n Hz.
std::vector<double> Spectrum(const std::vector<double>& x, size_t from, size_t n);

struct ToneComponents {
  double fundamental = 0;      // amplitude of the tone at f0
  double worstOtherDb = 0;     // the strongest component that is no harmonic of f0, dB re the fundamental
  double worstOtherHz = 0;
};
// The tone f0 in x[from, from + n): everything within a few bins of a multiple
// of f0 (DC included) counts as the tone's own.
ToneComponents AnalyzeTone(const std::vector<double>& x, int rate, size_t from, size_t n, double f0);

// The strongest component in [loHz, hiHz], in dB re the strongest component of all.
double BandLevelDb(const std::vector<double>& x, int rate, size_t from, size_t n, double loHz, double hiHz);

// Energy (sum of squares, Hann window) of x over `width` samples centred on
// `centre`: above cutHz, and in all.
struct BandEnergy {
  double above = 0, total = 0;
};
BandEnergy EnergyAbove(const std::vector<double>& x, int rate, size_t centre, size_t width, double cutHz);

// 10 log10 of a ratio of energies (amplitudes: DbAmplitude), -300 for 0.
double DbPower(double ratio);
double DbAmplitude(double ratio);
