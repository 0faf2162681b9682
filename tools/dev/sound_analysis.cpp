/*
 * Turns a 16-bit WAV file into samples and measures stretches of them. Loudness runs the samples
 * through two filter sections and gates the block means, while the tone and band measures search a
 * windowed spectrum for peaks. The energy measure windows and pads its own stretch, but shares the
 * in-place transform, which needs a power-of-two length. Nothing is kept between calls.
 */
#include "tools/dev/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>

namespace {
using Complex = std::complex<double>;

// First reorders by bit-reversed index, then merges in place. j counts up with its carry running
// from the top bit down: for n = 8 it goes 4, 2, 6, 1, 5, 3, 7.
void Fft(std::vector<Complex>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const Complex w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      Complex wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Little-endian read without a bounds check, so callers check first. The uint8_t cast keeps bytes
// from 0x80 up from sign-extending into the higher ones.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
  return v;
}

// Second-order filter with its coefficients already divided by a0. s1 and s2 carry the past from
// sample to sample, so samples must come in order and each stretch needs a fresh Section.
struct Section {
  double b0, b1, b2, a1, a2, s1 = 0, s2 = 0;
  double Step(double x) {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
};

// The two stages of the K-weighting filter at any rate, from their analogue definitions.
std::vector<double> KWeighted(const std::vector<double>& x, int rate, size_t from, size_t to) {
  double k = std::tan(M_PI * 1681.974450955533 / rate);
  const double q1 = 0.7071752369554196, vh = std::pow(10, 3.999843853973347 / 20);
  const double vb = std::pow(vh, 0.4996667741545416), a0 = 1 + k / q1 + k * k;
  Section shelf{(vh + vb * k / q1 + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q1 + k * k) / a0,
                2 * (k * k - 1) / a0, (1 - k / q1 + k * k) / a0};
  k = std::tan(M_PI * 38.13547087602444 / rate);
  const double q2 = 0.5003270373238773, c0 = 1 + k / q2 + k * k;
  Section highPass{1, -2, 1, 2 * (k * k - 1) / c0, (1 - k / q2 + k * k) / c0};
  std::vector<double> y;
  y.reserve(to - from);
  // Both filters start at rest at from, so earlier sound has no influence on the result.
  for (size_t i = from; i < to; ++i) y.push_back(highPass.Step(shelf.Step(x[i] / 32768.0)));
  return y;
}

double Lufs(double meanSquare) { return -0.691 + 10 * std::log10(meanSquare); }

size_t BinOf(double hz, int rate, size_t n) { return size_t(std::lround(hz * double(n) / rate)); }
}  // namespace

bool ReadWav(const std::string& path, Wav& wav, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path, false;
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return error = path + ": not a WAV file", false;
  int channels = 0, bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    size_t size = Le(b, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      channels = int(Le(b, body + 2, 2));
      wav.rate = int(Le(b, body + 4, 4));
      bits = int(Le(b, body + 14, 2));
    } else if (id == "data") {
      // bits is still 0 if no format chunk came before the data, so that order is refused too.
      if (bits != 16 || channels < 1) return error = path + ": not 16-bit PCM", false;
      size = std::min(size, b.size() - body);  // an open size runs to the end of the file
      const size_t frame = size_t(2 * channels);
      // Stepping by whole frames but reading two bytes keeps the first channel and drops an
      // incomplete last frame.
      for (size_t i = body; i + frame <= body + size; i += frame) wav.samples.push_back(int16_t(Le(b, i, 2)));
      return true;
    }
    // Chunks are padded to even length: a 5-byte body moves on by 6.
    at = body + size + (size & 1);
  }
  return error = path + ": no data chunk", false;
}

double IntegratedLoudness(const std::vector<double>& x, int rate, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return -std::numeric_limits<double>::infinity();
  const std::vector<double> y = KWeighted(x, rate, from, to);
  // At 44100 Hz a block is 17640 samples and the hop 4410.
  const size_t block = std::min(y.size(), size_t(rate) * 4 / 10), hop = size_t(rate) / 10;
  std::vector<double> blocks;
  for (size_t start = 0; start + block <= y.size(); start += hop) {
    double sum = 0;
    for (size_t i = start; i < start + block; ++i) sum += y[i] * y[i];
    blocks.push_back(sum / double(block));
  }
  // Averages powers, not decibels. Testing ms > 0 first keeps silent blocks away from the
  // logarithm; 0 means that no block passed.
  auto gatedMean = [&](double gateLufs) {
    double sum = 0;
    int count = 0;
    for (double ms : blocks)
      if (ms > 0 && Lufs(ms) > gateLufs) sum += ms, ++count;
    return count ? sum / count : 0.0;
  };
  const double aboveAbsolute = gatedMean(-70);
  if (aboveAbsolute == 0) return -std::numeric_limits<double>::infinity();
  // A mean of -20 LUFS sets the gate at -30. The loudest block is never below the mean, so at
  // least one passes.
  return Lufs(gatedMean(Lufs(aboveAbsolute) - 10));
}

double Peak(const std::vector<double>& x, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to && i < x.size(); ++i) p = std::max(p, std::abs(x[i]));
  return p;
}

std::vector<double> Spectrum(const std::vector<double>& x, size_t from, size_t n) {
  std::vector<Complex> a(n);
  double gain = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = 2 * M_PI * double(i) / double(n);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    gain += w;
    a[i] = from + i < x.size() ? x[from + i] * w : 0;
  }
  Fft(a);
  std::vector<double> mag(n / 2 + 1);
  // A sine's amplitude is split between a positive and a negative frequency, hence the 2; dividing
  // by the window's sum undoes its attenuation.
  for (size_t k = 0; k < mag.size(); ++k) mag[k] = std::abs(a[k]) * 2 / gain;
  return mag;
}

ToneComponents AnalyzeTone(const std::vector<double>& x, int rate, size_t from, size_t n, double f0) {
  const std::vector<double> mag = Spectrum(x, from, n);
  const double binHz = double(rate) / double(n);
  const double guard = 6 * binHz;
  ToneComponents t;
  const size_t b0 = BinOf(f0, rate, n);
  // A tone between bins peaks beside b0, so the neighbours are searched; the min keeps the
  // unsigned start from wrapping below 0.
  for (size_t k = b0 - std::min<size_t>(b0, 6); k <= b0 + 6 && k < mag.size(); ++k)
    t.fundamental = std::max(t.fundamental, mag[k]);
  double worst = 0;
  for (size_t k = 0; k < mag.size(); ++k) {
    const double hz = double(k) * binHz;
    const double nearest = std::round(hz / f0) * f0;
    // With f0 at 12 bins or less every bin lies within the guard, and the result is -300 dB.
    if (std::abs(hz - nearest) <= guard) continue;
    if (mag[k] > worst) worst = mag[k], t.worstOtherHz = hz;
  }
  t.worstOtherDb = DbAmplitude(worst / t.fundamental);
  return t;
}

double BandLevelDb(const std::vector<double>& x, int rate, size_t from, size_t n, double loHz, double hiHz) {
  const std::vector<double> mag = Spectrum(x, from, n);
  const double strongest = *std::max_element(mag.begin(), mag.end());
  double band = 0;
  for (size_t k = BinOf(loHz, rate, n); k <= BinOf(hiHz, rate, n) && k < mag.size(); ++k) band = std::max(band, mag[k]);
  return DbAmplitude(band / strongest);
}

BandEnergy EnergyAbove(const std::vector<double>& x, int rate, size_t centre, size_t width, double cutHz) {
  size_t n = 1;
  while (n < width) n <<= 1;
  std::vector<Complex> a(n);
  // Near the start of the sound the window begins at sample 0 instead of being centred.
  const size_t start = centre - std::min(centre, width / 2);
  for (size_t i = 0; i < width; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (double(i) + 0.5) / double(width));
    a[i] = start + i < x.size() ? x[start + i] * w : 0;
  }
  Fft(a);
  BandEnergy e;
  const size_t cut = BinOf(cutHz, rate, n);
  for (size_t k = 0; k <= n / 2; ++k) {
    // Bins between DC and n / 2 have a mirror image in the upper half, so they count twice.
    const double p = std::norm(a[k]) * (k == 0 || k == n / 2 ? 1 : 2);
    e.total += p;
    if (k >= cut) e.above += p;
  }
  return e;
}

double DbPower(double ratio) { return ratio > 0 ? 10 * std::log10(ratio) : -300; }
double DbAmplitude(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -300; }
