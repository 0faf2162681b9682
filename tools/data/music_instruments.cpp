#include "music_instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace music {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double AmigaClock = 7093789.2;
constexpr double RateC2 = AmigaClock / (2 * 428);  // playback rate of C-2
constexpr double RateC3 = AmigaClock / (2 * 214);  // drums are played at C-3

// Scales a buffer of floats to 8-bit samples with the given peak.
std::vector<int8_t> To8Bit(const std::vector<double>& wave, double peak = 120) {
  double top = 1e-9;
  for (double v : wave) top = std::max(top, std::fabs(v));
  std::vector<int8_t> out(wave.size() + (wave.size() & 1), 0);
  for (size_t i = 0; i < wave.size(); ++i)
    out[i] = int8_t(std::lround(std::clamp(wave[i] / top * peak, -127.0, 127.0)));
  return out;
}

mod::Sample Named(const char* name, std::vector<int8_t> data, uint8_t volume) {
  mod::Sample s;
  s.name = name;
  s.data = std::move(data);
  s.volume = volume;
  s.finetune = 1;  // 32-sample cycles at the C-2 rate are 18 cents flat of C
  // Silence in the first word: players of the time used it as the idle loop.
  s.data[0] = s.data[1] = 0;
  return s;
}

// A mallet struck on a metal bar: two-operator FM whose brightness fades
// fast, a slow amplitude decay and the gentle tremolo of a vibraphone.
mod::Sample MakeVibes() {
  const double f = RateC2 / 32, seconds = 3.0;
  std::vector<double> w(size_t(RateC2 * seconds));
  for (size_t n = 0; n < w.size(); ++n) {
    double t = n / RateC2, phase = 2 * Pi * f * t;
    double index = 0.25 + 1.6 * std::exp(-t / 0.09);
    double body = std::sin(phase + index * std::sin(phase));
    double bell = 0.18 * std::sin(4 * phase) * std::exp(-t / 0.25);
    double env = (1 - std::exp(-t / 0.002)) * std::exp(-t / 1.4);
    double tremolo = 1 - 0.12 * (1 - std::cos(2 * Pi * 5.2 * t)) * std::min(1.0, t / 0.3);
    w[n] = (body + bell) * env * tremolo;
  }
  return Named("vibes", To8Bit(w), 50);
}

// A chord that loops: each tone twice, the second one cycle per loop faster,
// so the loop beats slowly like a small string section. `cycles` are the
// cycles of each tone in one loop of `loop` samples.
mod::Sample MakePad(const char* name, size_t loop, std::initializer_list<int> cycles) {
  const size_t attack = 1024;
  std::vector<double> w(attack + loop);
  for (size_t n = 0; n < w.size(); ++n) {
    double x = double(n) / loop, v = 0;
    int voice = 0;
    for (int c : cycles) {
      double level = voice++ == 3 ? 0.45 : 1.0;  // the octave on top stays soft
      for (int detune : {0, 1})
        for (int h = 1; h <= 5; ++h)
          v += level * std::sin(2 * Pi * (c + detune) * h * x + detune * 1.7 + h) / std::pow(h, 1.6);
    }
    double env = n < attack ? std::sin(Pi / 2 * n / attack) : 1.0;
    w[n] = v * env;
  }
  mod::Sample s = Named(name, To8Bit(w, 110), 46);
  s.loopStart = attack;
  s.loopLength = uint32_t(loop);
  return s;
}

// A round plucked bass: one cycle is 64 samples, so C-2 sounds an octave below middle C.
mod::Sample MakeBass() {
  const double f = RateC2 / 64, seconds = 1.6;
  std::vector<double> w(size_t(RateC2 * seconds));
  for (size_t n = 0; n < w.size(); ++n) {
    double t = n / RateC2, phase = 2 * Pi * f * t;
    double bright = 0.15 + 0.85 * std::exp(-t / 0.08);
    double v = std::sin(phase) + bright * (0.55 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase) +
                                           0.12 * std::sin(4 * phase));
    w[n] = v * (1 - std::exp(-t / 0.003)) * std::exp(-t / 0.55);
  }
  return Named("bass", To8Bit(w), 52);
}

// Noise of our own, the same on every build.
struct Noise {
  uint32_t s = 0x2545F491;
  double Next() {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return (s >> 8) / 8388608.0 - 1.0;
  }
};

// A falling sine with a click on top.
std::vector<double> KickWave(double seconds) {
  std::vector<double> w(size_t(RateC3 * seconds));
  double phase = 0;
  for (size_t n = 0; n < w.size(); ++n) {
    double t = n / RateC3;
    phase += 2 * Pi * (42 + 120 * std::exp(-t / 0.03)) / RateC3;
    w[n] = std::sin(phase) * std::exp(-t / 0.12) + (t < 0.004 ? 0.4 * (1 - t / 0.004) : 0);
  }
  return w;
}

mod::Sample MakeKick() { return Named("kick", To8Bit(KickWave(0.35), 124), 56); }

mod::Sample MakeSnare() {
  Noise noise;
  std::vector<double> w(size_t(RateC3 * 0.3));
  double low = 0;
  for (size_t n = 0; n < w.size(); ++n) {
    double t = n / RateC3, r = noise.Next();
    low += (r - low) * 0.5;  // takes the harshest hiss off the top
    double tone = std::sin(2 * Pi * 185 * t) * std::exp(-t / 0.05);
    w[n] = 0.8 * low * std::exp(-t / 0.09) + 0.6 * tone;
  }
  return Named("snare", To8Bit(w), 44);
}

std::vector<double> Hiss(double decay, double seconds) {
  Noise noise;
  std::vector<double> w(size_t(RateC3 * seconds));
  double previous = 0;
  for (size_t n = 0; n < w.size(); ++n) {
    double t = n / RateC3, r = noise.Next();
    w[n] = (r - previous) * std::exp(-t / decay);  // the difference keeps only the hiss
    previous = r;
  }
  return w;
}

mod::Sample MakeHiHat() { return Named("hihat", To8Bit(Hiss(0.025, 0.12)), 30); }

// The cymbal that opens a section, with the kick of that downbeat in it (one
// channel plays one sample at a time).
mod::Sample MakeCrash() {
  std::vector<double> w = Hiss(0.45, 1.4), kick = KickWave(0.35);
  for (size_t n = 0; n < kick.size(); ++n) w[n] = 0.45 * w[n] + kick[n];
  for (size_t n = kick.size(); n < w.size(); ++n) w[n] *= 0.45;
  return Named("crash", To8Bit(w), 50);
}

}  // namespace

std::vector<mod::Sample> MakeInstruments() {
  return {MakeVibes(),
          // Just major triad 4:5:6 plus the octave, 64 root cycles a loop.
          MakePad("pad major", 2048, {64, 80, 96, 128}),
          // Just minor triad 10:12:15 plus the octave, 80 root cycles a loop.
          MakePad("pad minor", 2560, {80, 96, 120, 160}),
          MakeBass(), MakeKick(), MakeSnare(), MakeHiHat(), MakeCrash()};
}

}  // namespace music
