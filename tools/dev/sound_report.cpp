// Reads a WAV file and reports what a listener would measure on it.
//   sound_report FILE.wav [--from S] [--to S] [--tone HZ] [--band LO HI]
//                [--hf-at S,S,...] [--hf-cut HZ] [--hf-window S]
// Always: the stretch's K-weighted loudness (BS.1770-4 integrated, LUFS) and
// its peak. --tone: the tone's fundamental and its strongest component that is
// no harmonic (aliases), over the longest power-of-two stretch from --from;
// --band LO HI adds the strongest component in that band (images), re the
// strongest of all. --hf-at: the energy above --hf-cut Hz (default 8000) in
// --hf-window seconds (default 0.02) around each moment, re the window's whole.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dev/sound_analysis.h"

namespace {
struct Options {
  std::string file;
  double from = 0, to = -1, tone = 0, bandLo = -1, bandHi = -1, hfCut = 8000, hfWindow = 0.02;
  std::vector<double> hfAt;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](double& v) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      v = std::strtod(argv[++i], &end);
      return *end == 0;
    };
    bool ok = true;
    if (a == "--from") ok = value(o.from);
    else if (a == "--to") ok = value(o.to);
    else if (a == "--tone") ok = value(o.tone);
    else if (a == "--band") ok = value(o.bandLo) && value(o.bandHi);
    else if (a == "--hf-cut") ok = value(o.hfCut);
    else if (a == "--hf-window") ok = value(o.hfWindow);
    else if (a == "--hf-at" && i + 1 < argc) {
      std::istringstream list(argv[++i]);
      for (std::string t; std::getline(list, t, ',');) o.hfAt.push_back(std::atof(t.c_str()));
    } else if (o.file.empty() && a[0] != '-') o.file = a;
    else ok = false;
    if (!ok) return false;
  }
  return !o.file.empty();
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: sound_report FILE.wav [--from S] [--to S] [--tone HZ] [--band LO HI]\n"
                 "                    [--hf-at S,S,...] [--hf-cut HZ] [--hf-window S]\n");
    return 2;
  }
  Wav wav;
  std::string error;
  if (!ReadWav(o.file, wav, error)) {
    std::fprintf(stderr, "sound_report: %s\n", error.c_str());
    return 1;
  }
  const std::vector<double>& x = wav.samples;
  const size_t from = std::min(x.size(), size_t(o.from * wav.rate));
  const size_t to = o.to < 0 ? x.size() : std::min(x.size(), size_t(o.to * wav.rate));
  std::printf("%s: %zu samples at %d Hz (%.3f s); stretch %.3f..%.3f s\n", o.file.c_str(), x.size(), wav.rate,
              double(x.size()) / wav.rate, double(from) / wav.rate, double(to) / wav.rate);
  std::printf("loudness: %.1f LUFS\n", IntegratedLoudness(x, wav.rate, from, to));
  const double peak = Peak(x, from, to);
  std::printf("peak: %.0f (%.1f dBFS)%s\n", peak, DbAmplitude(peak / 32768), peak >= 32767 ? " CLIPS" : "");
  if (o.tone > 0 && to > from) {
    size_t n = 1;
    while (n * 2 <= to - from) n *= 2;
    const ToneComponents t = AnalyzeTone(x, wav.rate, from, n, o.tone);
    std::printf("tone %.1f Hz over %zu samples: fundamental %.1f dBFS; strongest other component %.1f dB at %.1f Hz\n",
                o.tone, n, DbAmplitude(t.fundamental / 32768), t.worstOtherDb, t.worstOtherHz);
    if (o.bandHi > o.bandLo)
      std::printf("band %.0f..%.0f Hz: %.1f dB re the strongest component\n", o.bandLo, o.bandHi,
                  BandLevelDb(x, wav.rate, from, n, o.bandLo, o.bandHi));
  }
  for (double at : o.hfAt) {
    const BandEnergy e = EnergyAbove(x, wav.rate, size_t(at * wav.rate), size_t(o.hfWindow * wav.rate), o.hfCut);
    std::printf("at %.3f s: energy above %.0f Hz %.1f dB re the window's whole\n", at, o.hfCut,
                DbPower(e.above / e.total));
  }
  return 0;
}
