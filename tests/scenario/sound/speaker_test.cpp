// The speaker in each sound state, heard in the WAV: the click of every step
// and the answer tune while the sound is on, silence while it is off.
#include <gtest/gtest.h>

#include <sstream>

#include "autopilot.h"
#include "game/core/state.h"

namespace {
constexpr int Rate = 44100;

struct Tone { uint64_t from, to; };  // emulated microseconds, the end excluded

struct SpeakerUse {
  std::vector<Tone> clicks, tunes;
  int offs = 0;  // NoSound calls
  int ons = 0;   // Sound calls
};

// A click is a Sound 500 turned off by the next speaker event; a tune runs
// from its Sound 500 through the sweeps to its NoSound.
SpeakerUse ReadSpeaker(const std::vector<TraceLine>& trace) {
  SpeakerUse use;
  uint64_t since = 0;
  int tones = 0;
  for (const TraceLine& line : trace) {
    if (line.event.rfind("Sound ", 0) == 0) {
      if (tones++ == 0) since = line.micros;
      ++use.ons;
    } else if (line.event == "NoSound") {
      ++use.offs;
      if (tones == 1) use.clicks.push_back({since, line.micros});
      if (tones > 1) use.tunes.push_back({since, line.micros});
      tones = 0;
    }
  }
  return use;
}

size_t SampleAt(uint64_t micros) { return size_t((micros * Rate + 999999) / 1000000); }

// Swings of the wave from one side to the other (past ±200, so the ripple of
// a band-limited edge is not counted).
int SignChanges(const std::vector<int16_t>& wav, size_t from, size_t to) {
  int changes = 0, side = 0;
  for (size_t i = from; i < to && i < wav.size(); ++i) {
    const int now = wav[i] > 200 ? 1 : wav[i] < -200 ? -1 : side;
    if (side && now != side) ++changes;
    side = now;
  }
  return changes;
}

size_t Sounding(const std::vector<int16_t>& wav, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to && i < wav.size(); ++i) n += wav[i] != 0;
  return n;
}

// Milliseconds of [from, to) in which nothing sounds.
int SilentMilliseconds(const std::vector<int16_t>& wav, size_t from, size_t to) {
  const size_t ms = Rate / 1000;
  int silent = 0;
  for (size_t i = from; i + ms <= to; i += ms) silent += Sounding(wav, i, i + ms) == 0;
  return silent;
}

// The speaker's steps and its cone ring on a little after it is switched off.
constexpr uint64_t TailMicros = 60000;

struct StateCase {
  const char* name;
  std::string file, setup;
  bool heard;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class SpeakerInEveryState : public ::testing::TestWithParam<StateCase> {};

// One question answered by walking, then the game left with Esc: the WAV of a
// run whose music is a silent module holds the speaker alone.
TEST_P(SpeakerInEveryState, ClicksAndTuneOnlyWhileTheSoundIsOn) {
  const StateCase& c = GetParam();
  const std::map<std::string, std::string> files = {{"dorvex.cfg", c.file}, {"dorvex.mod", SilentModule()}};
  std::vector<PlanStep> plan = Keys("Space A n n Enter y x " + c.setup + " 1");
  plan.push_back(Play([] { return QuestionNumber >= 2; }));
  for (const PlanStep& s : Keys("Esc y x 5")) plan.push_back(s);
  const std::string keys = PlanKeys(MakeScratchDir(std::string("speaker_plan_") + c.name, files), plan);
  // The steps are the keys between the menu's "1" and the "x" that ends the reaction.
  std::istringstream tokens(keys);
  std::string t;
  while (tokens >> t && t != "1") {
  }
  int steps = 0;
  while (tokens >> t && t != "x") ++steps;

  const RunResult r = RunDorvex(MakeScratchDir(std::string("speaker_") + c.name, files), keys, true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const SpeakerUse use = ReadSpeaker(r.trace);
  ASSERT_GE(steps, 2) << "the answer is never next to the figure";
  // Every step and the redraw after Esc end with NoSound, in every state.
  EXPECT_EQ(use.offs, steps + 1 + (c.heard ? 1 : 0));

  if (!c.heard) {
    EXPECT_EQ(use.ons, 0);
    EXPECT_EQ(Sounding(r.wav, 0, r.wav.size()), 0u) << "the speaker stays silent";
    return;
  }
  ASSERT_EQ(use.clicks.size(), size_t(steps + 1));
  ASSERT_EQ(use.tunes.size(), 1u);
  std::vector<std::pair<size_t, size_t>> heard;  // samples of each effect and its tail
  for (const Tone& click : use.clicks) {
    // The click lasts as long as the tile's redraw, a few milliseconds here.
    EXPECT_GE(click.to - click.from, 1000u);
    EXPECT_LE(click.to - click.from, 50000u);
    const size_t from = SampleAt(click.from), to = SampleAt(click.to);
    EXPECT_EQ(SilentMilliseconds(r.wav, from, to), 0) << "heard for the whole click";
    // 500 Hz: the square wave turns every millisecond.
    const double expected = 2 * 500.0 * double(click.to - click.from) / 1e6;
    EXPECT_NEAR(SignChanges(r.wav, from, to), expected, 2.0);
    heard.push_back({from, SampleAt(click.to + TailMicros)});
  }
  const Tone& tune = use.tunes[0];
  EXPECT_EQ(tune.to - tune.from, 603000u);
  const size_t from = SampleAt(tune.from), to = SampleAt(tune.to);
  EXPECT_EQ(SilentMilliseconds(r.wav, from, to), 0);
  // First sweep 500..700 Hz for 201 ms, last 600..900 Hz for 301 ms.
  EXPECT_NEAR(SignChanges(r.wav, from, SampleAt(tune.from + 201000)), 2 * 0.001 * (600 * 201), 6);
  EXPECT_NEAR(SignChanges(r.wav, SampleAt(tune.from + 302000), to), 2 * 0.001 * (750 * 301), 6);
  heard.push_back({from, SampleAt(tune.to + TailMicros)});
  // Nothing else sounds.
  std::vector<bool> expected(r.wav.size(), false);
  for (const auto& [a, b] : heard)
    for (size_t i = a; i < b && i < expected.size(); ++i) expected[i] = true;
  size_t elsewhere = 0;
  for (size_t i = 0; i < r.wav.size(); ++i) elsewhere += r.wav[i] != 0 && !expected[i];
  EXPECT_EQ(elsewhere, 0u);
}

INSTANTIATE_TEST_SUITE_P(States, SpeakerInEveryState,
                         ::testing::Values(StateCase{"NoMusic", "sound=\r\noff\r\n", "", true},
                                           StateCase{"Music", "sound=\r\non\r\n", "", true},
                                           StateCase{"Silenced", "sound=\r\non\r\n", "4", false},
                                           StateCase{"NoSoundAtAll", "sound=\r\noff\r\n", "4", false}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
