#include "device_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr size_t Window = 1024;
constexpr long Span = 4096;          // compared to place a window: long enough to hold more than one note
constexpr int Search = 24;           // samples either side of the predicted place
constexpr int Taps = 32, Phases = 256;

// A windowed-sinc interpolator of the WAV at fractional places.
class Interpolator {
 public:
  explicit Interpolator(const std::vector<int16_t>& x) : x_(x), table_(size_t(Phases + 1) * Taps) {
    for (int p = 0; p <= Phases; ++p)
      for (int j = 0; j < Taps; ++j) {
        const double t = j - Taps / 2 + 1 - double(p) / Phases;
        const double sinc = t == 0 ? 1 : std::sin(M_PI * t) / (M_PI * t);
        const double w = 0.42 + 0.5 * std::cos(M_PI * t / (Taps / 2)) + 0.08 * std::cos(2 * M_PI * t / (Taps / 2));
        table_[size_t(p) * Taps + size_t(j)] = sinc * w;
      }
  }
  double At(double pos) const {
    const long c = long(std::floor(pos));
    const double phase = (pos - double(c)) * Phases;
    const int p = int(phase);
    const double f = phase - p;
    double acc = 0;
    for (int j = 0; j < Taps; ++j) {
      const long k = c - Taps / 2 + 1 + j;
      if (k < 0 || k >= long(x_.size())) continue;
      const double h = table_[size_t(p) * Taps + size_t(j)] * (1 - f) + table_[size_t(p + 1) * Taps + size_t(j)] * f;
      acc += h * x_[size_t(k)];
    }
    return acc;
  }

 private:
  const std::vector<int16_t>& x_;
  std::vector<double> table_;
};

size_t FirstSound(const std::vector<int16_t>& x) {
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] != 0) return i;
  return x.size();
}

// The place in the WAV (near `guess`) that best matches the device's window
// at `centre`, the WAV read at `ratio` WAV samples per device sample: at a
// ratio 0.5 % off the window's ends lie 2.5 samples apart, enough for a high
// note to match better at another place.
double BestPlace(const std::vector<int16_t>& d, size_t centre, const std::vector<int16_t>& w, double guess,
                 int search, double ratio = 1) {
  double best = -1e300, scores[3] = {0, 0, 0};
  long bestLag = 0;
  const long g = long(std::lround(guess));
  std::vector<double> score(size_t(2 * search + 1));
  for (long lag = -search; lag <= search; ++lag) {
    double s = 0, e = 0;
    for (long i = -Span / 2; i < Span / 2; ++i) {
      const long j = long(centre) + i, k = g + lag + std::lround(double(i) * ratio);
      if (j < 0 || j >= long(d.size()) || k < 0 || k >= long(w.size())) continue;
      s += double(d[size_t(j)]) * w[size_t(k)];
      e += double(w[size_t(k)]) * w[size_t(k)];
    }
    const double v = e > 0 ? s / std::sqrt(e) : 0;
    score[size_t(lag + search)] = v;
    if (v > best) best = v, bestLag = lag;
  }
  double refine = 0;
  if (bestLag > -search && bestLag < search) {
    scores[0] = score[size_t(bestLag + search - 1)];
    scores[1] = score[size_t(bestLag + search)];
    scores[2] = score[size_t(bestLag + search + 1)];
    const double den = scores[0] - 2 * scores[1] + scores[2];
    if (den < 0) refine = 0.5 * (scores[0] - scores[2]) / den;
  }
  return double(g + bestLag) + refine;
}
}  // namespace

StreamMeasure MeasureStream(const std::vector<int16_t>& d, const std::vector<int16_t>& w) {
  StreamMeasure m;
  for (size_t i = 1; i < d.size(); ++i) m.largestStep = std::max(m.largestStep, std::abs(d[i] - d[i - 1]));
  for (size_t i = 1; i < w.size(); ++i) m.wavLargestStep = std::max(m.wavLargestStep, std::abs(w[i] - w[i - 1]));
  const size_t d0 = FirstSound(d), w0 = FirstSound(w);
  if (d0 + 4 * Window >= d.size() || w0 + 4 * Window >= w.size()) return m;
  m.aligned = true;

  // The places of the window centres: the first found widely, the rest near
  // where the last ratio puts them.
  std::vector<size_t> centres;
  std::vector<double> places;
  double place = BestPlace(d, d0 + Window, w, double(w0 + Window), 400), ratio = 1;
  for (size_t c = d0 + Window; c + Window < d.size(); c += Window) {
    if (!places.empty()) place = BestPlace(d, c, w, places.back() + Window * ratio, Search, ratio);
    if (place + Window >= double(w.size())) break;
    if (places.size() >= 8) ratio = (place - places[places.size() - 8]) / double(8 * Window);
    centres.push_back(c);
    places.push_back(place);
  }
  if (centres.size() < 2) return m;

  const Interpolator wav(w);
  std::vector<double> mapped(d.size(), -1);  // WAV place of each device sample
  std::vector<double> snrs;
  for (size_t k = 0; k + 1 < centres.size(); ++k) {
    const double slope = (places[k + 1] - places[k]) / double(Window);
    double err = 0, sig = 0;
    for (size_t i = centres[k]; i < centres[k + 1]; ++i) {
      mapped[i] = places[k] + double(i - centres[k]) * slope;
      const double v = wav.At(mapped[i]);
      err += (d[i] - v) * (d[i] - v);
      sig += v * v;
    }
    ++m.windows;
    const double snr = 10 * std::log10(sig / std::max(err, 1e-9));
    if (sig / Window < 300.0 * 300.0) continue;
    snrs.push_back(snr);
    if (snr < m.worstSnrDb) m.worstSnrDb = snr, m.worstAt = centres[k];
  }
  if (!snrs.empty()) {
    std::nth_element(snrs.begin(), snrs.begin() + long(snrs.size() / 2), snrs.end());
    m.medianSnrDb = snrs[snrs.size() / 2];
  }
  for (size_t k = 0; k + 43 < centres.size(); k += 43) {
    const double pace = (places[k + 43] - places[k]) / double(centres[k + 43] - centres[k]);
    m.lowestPace = std::min(m.lowestPace, pace);
    m.highestPace = std::max(m.highestPace, pace);
  }
  // Runs of zeros in the device stream where the WAV sounds.
  for (size_t i = d0; i < d.size();) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < d.size() && d[j] == 0) ++j;
    if (j - i > 44 && mapped[i] >= 0 && j < d.size() && mapped[j - 1] >= 0) {
      const size_t a = size_t(mapped[i]), b = std::min(w.size(), size_t(mapped[j - 1]) + 1);
      if (std::any_of(w.begin() + long(a), w.begin() + long(b), [](int16_t v) { return v != 0; })) ++m.gaps;
    }
    i = j;
  }
  // The end: the device's last sound is the WAV's last, and it fell to nothing.
  size_t e = d.size();
  while (e > 0 && d[e - 1] == 0) --e;
  const double lastPlace = places.back() + double(e - centres.back()) * (places.back() - places[places.size() - 2]) / Window;
  m.unplayed = double(w.size()) - lastPlace;
  // The last 5 ms lie under the line from the sound's peak just before them down to zero.
  constexpr size_t Fade = 220;
  if (e > 3 * Fade) {
    int peak = 0;
    for (size_t i = e - 3 * Fade; i < e; ++i) peak = std::max(peak, std::abs(int(d[i])));
    for (size_t j = 0; j < Fade; ++j)
      m.endOverEnvelope = std::max(m.endOverEnvelope, std::abs(d[e - Fade + j]) / (peak * double(Fade - j) / Fade + 16));
  }
  return m;
}

std::string StreamMeasure::Describe() const {
  char line[400];
  std::snprintf(line, sizeof line,
                "%zu windows, SNR median %.1f dB, worst %.1f dB (at sample %zu), pace %.5f..%.5f, %zu gaps, largest step %d (WAV %d), "
                "%.1f WAV samples unplayed, the last 5 ms of sound %.2f of a fade's line",
                windows, medianSnrDb, worstSnrDb, worstAt, lowestPace, highestPace, gaps, largestStep, wavLargestStep, unplayed,
                endOverEnvelope);
  return line;
}
