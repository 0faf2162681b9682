// The tune: a gentle song in F major at 125 beats a minute, 48 bars (about a
// minute and a half) before it starts again. Four layers, one per channel,
// each added as the game gets livelier:
//   1 the melody on vibes: alone it is the tune of the player selection;
//   2 the chords on a soft string pad;
//   3 the bass, which with the melody makes the music of the main menu;
//   4 the drums, heard only at the moment of success.
// Form: A B A C B A, each section eight bars (two patterns). Every section
// ends on C, the dominant, so the last bar leads back to the first.
#include "music_score.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "music_instruments.h"

namespace music {
namespace {

constexpr int RowsPerBar = 16;
constexpr int BarsPerSection = 8;

struct Section {
  const char* chords;  // one chord a bar
  const char* melody;  // notes with their length in rows; "-" rings on, "x" stops
  const char* bass;    // one bar of bass: R root, 5 fifth, O octave, with lengths
};

// Section A's first six bars, with one of three endings.
#define A_THEME                                               \
  "C5:6 A4:2 F4:4 G4:2 A4:2   G4:8 E4:2 F4:2 G4:4 "           \
  "A4:6 F4:2 D5:4 C5:2 A4:2   Bb4:8 D5:4 F5:4 "               \
  "F5:6 E5:2 C5:4 A4:2 C5:2   E5:6 D5:2 C5:4 G4:4 "           \
  "D5:4 C5:2 Bb4:2 A4:4 G4:2 A4:2 "

const char* GrooveBass = "R:3 R:3 5:2 O:3 R:3 5:2";

const Section A_ToB = {"F C Dm Bb F C Bb C", A_THEME "G4:8 -:2 C5:2 D5:2 E5:2", GrooveBass};
const Section A_ToC = {"F C Dm Bb F C Bb C", A_THEME "G4:8 -:4 A4:2 C5:2", GrooveBass};
const Section A_ToStart = {"F C Dm Bb F C Bb C", A_THEME "G4:8 -:4 A4:2 Bb4:2", GrooveBass};

const Section B = {"Dm Bb F C Dm Bb Gm C",
                   "F5:6 E5:2 D5:4 A4:4   D5:6 C5:2 Bb4:4 F4:4 "
                   "A4:4 C5:4 F5:6 E5:2   E5:4 D5:4 C5:8 "
                   "F5:6 E5:2 D5:4 F5:2 A5:2   G5:6 F5:2 D5:4 Bb4:4 "
                   "Bb4:4 D5:4 G5:4 F5:2 E5:2   E5:6 F5:2 G5:8",
                   GrooveBass};

const Section C = {"Bb C Am Dm Gm Am Bb C",
                   "D5:12 F5:4   E5:12 G5:4   A5:6 G5:2 E5:4 C5:4   D5:6 E5:2 F5:8 "
                   "G5:6 F5:2 D5:4 Bb4:4   C5:6 D5:2 E5:8   F5:4 D5:4 Bb4:4 D5:4 "
                   "G5:8 E5:4 G5:4",
                   "R:6 5:2 O:4 5:4"};

// Drums, one bar each: K kick, S snare, H hi-hat, X the crash that opens a
// section; a number after the letter is the volume.
const char* BeatFirst = "X:2 H:2 S:2 H:2 K:2 K:2 S:2 H:2";
const char* Beat = "K:2 H:2 S:2 H:2 K:2 K:2 S:2 H:2";
const char* BeatFill = "K:2 H:2 S:2 H:2 S36:2 S40:1 S44:1 S48:1 S52:1 S56:1 S60:1";

struct Token {
  std::string name;
  int rows;
};

std::vector<Token> Tokens(const std::string& text) {
  std::vector<Token> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    size_t colon = word.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("no length: " + word);
    out.push_back({word.substr(0, colon), std::stoi(word.substr(colon + 1))});
  }
  return out;
}

// Semitones above C0 of a pitch class such as "Bb" or "F#".
int PitchClass(const std::string& name) {
  static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
  int p = letters.at(name.at(0));
  for (size_t i = 1; i < name.size(); ++i) p += name[i] == '#' ? 1 : name[i] == 'b' ? -1 : 0;
  return (p + 12) % 12;
}

// Semitones above C0 of a pitch such as "Bb4".
int Pitch(const std::string& name) {
  return PitchClass(name.substr(0, name.size() - 1)) + 12 * (name.back() - '0');
}

// Tracker note numbers: C-1 is note 1. The vibes and the pad sound middle C
// (C4) at C-2; the bass an octave lower.
int VibesNote(int pitch) { return pitch - 48 + 13; }
int PadNote(int pitch) { return pitch - 48 + 13; }
int BassNote(int pitch) { return pitch - 36 + 13; }

struct Chord {
  int root;  // pitch class
  bool minor;
};

std::vector<Chord> Chords(const std::string& text) {
  std::vector<Chord> out;
  std::istringstream in(text);
  std::string name;
  while (in >> name) {
    bool minor = name.back() == 'm';
    out.push_back({PitchClass(minor ? name.substr(0, name.size() - 1) : name), minor});
  }
  if (out.size() != BarsPerSection) throw std::invalid_argument("a section has eight chords");
  return out;
}

// The rows of one section on all four channels.
using SectionRows = std::vector<std::array<mod::Cell, mod::Channels>>;

void PutMelody(SectionRows& rows, const std::string& melody) {
  int at = 0;
  for (const Token& t : Tokens(melody)) {
    mod::Cell& c = rows.at(at)[0];
    if (t.name == "x") c.effect = 0xC, c.param = 0;
    else if (t.name != "-") c.note = VibesNote(Pitch(t.name)), c.sample = Vibes;
    at += t.rows;
  }
  if (at != RowsPerBar * BarsPerSection) throw std::invalid_argument("melody length");
}

void PutChordsAndBass(SectionRows& rows, const std::vector<Chord>& chords, const std::string& bass) {
  for (int bar = 0; bar < BarsPerSection; ++bar) {
    const Chord& chord = chords[bar];
    int first = bar * RowsPerBar;
    // The pad's root lies in C3..B3, the bass's in E2..D#3.
    mod::Cell& pad = rows[first][1];
    pad.note = PadNote(36 + chord.root);
    pad.sample = chord.minor ? PadMinor : PadMajor;
    int root = 28 + (chord.root - 4 + 12) % 12;
    int at = first;
    for (const Token& t : Tokens(bass)) {
      int pitch = root + (t.name == "5" ? 7 : t.name == "O" ? 12 : 0);
      rows.at(at)[2].note = BassNote(pitch);
      rows.at(at)[2].sample = Bass;
      at += t.rows;
    }
    if (at != first + RowsPerBar) throw std::invalid_argument("bass bar length");
  }
}

void PutDrums(SectionRows& rows) {
  for (int bar = 0; bar < BarsPerSection; ++bar) {
    const char* beat = bar == 0 ? BeatFirst : bar == BarsPerSection - 1 ? BeatFill : Beat;
    int at = bar * RowsPerBar;
    for (const Token& t : Tokens(beat)) {
      static const std::map<char, std::pair<int, int>> kit = {
          {'K', {Kick, 64}}, {'S', {Snare, 56}}, {'H', {HiHat, 40}}, {'X', {Crash, 64}}};
      auto [sample, volume] = kit.at(t.name[0]);
      if (t.name.size() > 1) volume = std::stoi(t.name.substr(1));
      mod::Cell& c = rows.at(at)[3];
      c.note = mod::Note("C-3");
      c.sample = sample;
      c.effect = 0xC;
      c.param = volume;
      at += t.rows;
    }
  }
}

// Two patterns of 64 rows.
std::vector<mod::Pattern> MakeSection(const Section& s) {
  SectionRows rows(RowsPerBar * BarsPerSection);
  PutMelody(rows, s.melody);
  PutChordsAndBass(rows, Chords(s.chords), s.bass);
  PutDrums(rows);
  std::vector<mod::Pattern> out(2);
  for (int r = 0; r < RowsPerBar * BarsPerSection; ++r) out[r / mod::Rows][r % mod::Rows] = rows[r];
  return out;
}

}  // namespace

mod::Module MakeSong() {
  mod::Module m;
  m.title = "dorvex";
  m.samples = MakeInstruments();
  // The A sections share their first half; the others differ in their last bar.
  m.patterns = MakeSection(A_ToB);
  m.patterns.push_back(MakeSection(A_ToC)[1]);
  m.patterns.push_back(MakeSection(A_ToStart)[1]);
  for (const Section* s : {&B, &C})
    for (mod::Pattern& p : MakeSection(*s)) m.patterns.push_back(p);
  // Speed 6 ticks a row at 125 beats a minute: a row is 120 ms, a beat four rows.
  m.patterns[0][0][1].effect = 0xF, m.patterns[0][0][1].param = 6;
  m.patterns[0][0][2].effect = 0xF, m.patterns[0][0][2].param = 125;
  // A B A C B A; the second half of A differs by its last bar only.
  enum { A1, A2toB, A2toC, A2toStart, B1, B2, C1, C2 };
  m.order = {A1, A2toB, B1, B2, A1, A2toC, C1, C2, B1, B2, A1, A2toStart};
  return m;
}

}  // namespace music
