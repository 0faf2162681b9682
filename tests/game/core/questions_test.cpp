// Questions: which tile is chosen as the answer, which operands and operator
// give it, the progress panel, and the fallbacks of a floor worn too far.
#include <functional>
#include <map>
#include <set>

#include "game/core/questions.h"
#include "floor_fixture.h"

namespace {
// The defaults stand for unreadable text: '?' makes Value return -1, which can never equal an
// answer above 1.
struct Question {
  int a = -1, b = -1;
  char op = '?';
};

// Splits at the first operator, where '#' is division: "4#2" gives 4, '#' and 2. An operator that
// is absent, first or last leaves the defaults, so stoi never gets an empty operand.
Question Parse(const std::string& text) {
  Question q;
  const size_t at = text.find_first_of("+-x#");
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return q;
  q.a = std::stoi(text.substr(0, at));
  q.op = text[at];
  q.b = std::stoi(text.substr(at + 1));
  return q;
}

// The value the question asks for; -1 when it is no whole answer.
int Value(const Question& q) {
  switch (q.op) {
    case '+': return q.a + q.b;
    case '-': return q.a - q.b;
    case 'x': return q.a * q.b;
    // Zero is tested first because the remainder by zero is undefined. 7#2 leaves a remainder and
    // gives -1.
    case '#': return q.b != 0 && q.a % q.b == 0 ? q.a / q.b : -1;
  }
  return -1;
}

class Questions : public FloorTest {
 protected:
  // One question for each seed in 1..seeds on the floor as it stands.
  void AskForSeeds(int seeds, const std::function<void(const Question&)>& check) {
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      RandSeed = uint32_t(seed);
      // AskQuestion adds one to the number, so without the reset it would climb with every seed.
      QuestionNumber = 0;
      AskQuestion();
      const Question q = Parse(QuestionText);
      // A failed ASSERT leaves only this helper, not the calling test. It also skips check, which
      // may therefore rely on a valid question.
      ASSERT_EQ(Value(q), AnswerTile) << QuestionText;
      ASSERT_NE(AnswerTile, CurrentTile);
      ASSERT_GT(AnswerTile, 1);
      check(q);
    }
  }
  void SetAllLayers(int layers) {
    // Uses the current BoardSize, so call it after NewFloor, which lays full tiles.
    for (int t = 1; t <= BoardSize * BoardSize; ++t) TileLayers[t] = int16_t(layers);
  }
};

TEST_F(Questions, OnA4x4FloorFromTile1TheAnswerIsAFarTileWithThreeLayersLeft) {
  NewFloor(4);
  TileLayers[16] = 2;  // worn: never an answer
  TileLayers[10] = 1;
  TileLayers[12] = 0;
  std::map<int, int> seen;
  AskForSeeds(3000, [&](const Question&) { ++seen[AnswerTile]; });
  // Closeness is a difference of tile numbers, not a distance on the floor. From tile 1 with n = 4
  // the differences 1, 3, 4 and 5 rule out 2, 4, 5 and 6, although 4 is at the far end of the row.
  // The worn tiles 10, 12 and 16 drop out as well.
  const std::set<int> expected = {3, 7, 8, 9, 11, 13, 14, 15};
  std::set<int> chosen;
  for (auto [tile, n] : seen) chosen.insert(tile);
  EXPECT_EQ(chosen, expected);
  // Tile 3 survives half of its draws, the others all of theirs.
  EXPECT_GT(seen[3], seen[7] / 4);
  EXPECT_LT(seen[3], seen[7] * 3 / 4);
}

// The answer's draws, step by step as the rules give them: a draw that is
// already rejected still takes the coin flips of tiles 3 and 2.
int ReplayAnswerDraws(int n, int c) {
  for (;;) {
    int t = Random(uint16_t(n * n)) + 1;
    if (t == c) t = 0;
    if (std::abs(t - c) == 1) t = 0;
    if (std::abs(t - c) == n) t = 0;
    if (std::abs(t - c) == n - 1) t = 0;
    if (std::abs(t - c) == n + 1) t = 0;
    // A flip is drawn only when the number is below the limit, so the count of draws matters. A 3
    // that survives takes one flip; a 3 that loses becomes 0 and takes the second flip too. Tile 2
    // needs both and survives a quarter of its draws.
    if (t < 4 && Random(2) != 0) t = 0;
    if (t < 3 && Random(2) != 0) t = 0;
    // t > 1 rejects tile 1 and the rejected 0. The loop has no other exit, so the floor must hold
    // a tile that qualifies.
    if (t > 1 && TileLayers[t] >= 3) return t;
  }
}

// Then the operands, the first drawn first, until one of the four fits.
std::string ReplayQuestionDraws(int n, int answer) {
  for (;;) {
    const int a = (Random(uint16_t(n * n)) + 1) % 256;
    const int b = Random(uint16_t(n)) + 1;
    // All four tests run and the last match wins: for answer 4 the pair 2, 2 first gives '+' and
    // then 'x'.
    char sign = 0;
    if (a + b == answer) sign = '+';
    if (a - b == answer) sign = '-';
    if (a > 1 && b > 1 && a * b == answer) sign = 'x';
    if (b > 1 && a % b == 0 && a / b == answer) sign = '#';
    if (sign) return std::to_string(a) + sign + std::to_string(b);
  }
}

TEST_F(Questions, WhileATileQualifiesTheDrawsAreExactlyThoseOfTheRules) {
  for (int figure : {1, 13, 7}) {
    SCOPED_TRACE(figure);
    NewFloor(5);
    PlaceFigure(figure);
    TileLayers[20] = 2;  // a worn floor, with tiles left that qualify
    TileLayers[25] = 0;
    for (int seed = 1; seed <= 300; ++seed) {
      RandSeed = uint32_t(seed);
      const int expected = ReplayAnswerDraws(5, figure);
      const std::string question = ReplayQuestionDraws(5, expected);
      // Seeding again makes AskQuestion start from the same random numbers as the replay. One draw
      // more or less on either side would shift everything after it.
      RandSeed = uint32_t(seed);
      AskQuestion();
      ASSERT_EQ(AnswerTile, expected) << "seed " << seed;
      ASSERT_EQ(QuestionText, question) << "seed " << seed;
    }
  }
}

TEST_F(Questions, OperandsComeFromTheirRangesWithTheFirstKeptInEightBits) {
  struct RangeCase {
    int n, aLow, aHigh;
  };
  // From N = 16 on, N * N reaches 256, which becomes 0 in eight bits, so the range is 0 to 255.
  // For N = 10 the largest draw is 100 and nothing wraps.
  for (const RangeCase& c : {RangeCase{4, 1, 16}, RangeCase{10, 1, 100}, RangeCase{16, 0, 255},
                             RangeCase{17, 0, 255}, RangeCase{25, 0, 255}}) {
    SCOPED_TRACE("N = " + std::to_string(c.n));
    NewFloor(c.n);
    PlaceFigure(c.n * c.n);  // far from the small tiles: small answers are allowed
    int aMin = 999, aMax = -1, bMax = 0;
    AskForSeeds(300, [&](const Question& q) {
      EXPECT_GE(q.a, c.aLow);
      EXPECT_LE(q.a, c.aHigh);
      EXPECT_GE(q.b, 1);
      EXPECT_LE(q.b, c.n);
      if (q.op == 'x' || q.op == '#') {
        EXPECT_TRUE(q.a > 1 && q.b > 1) << QuestionText;
      }
      aMin = std::min(aMin, q.a);
      aMax = std::max(aMax, q.a);
      bMax = std::max(bMax, q.b);
    });
    EXPECT_EQ(bMax, c.n);
    // With only 16 possible first operands, 300 seeds are expected to reach both ends.
    if (c.n == 4) {
      EXPECT_EQ(aMin, 1);
      EXPECT_EQ(aMax, 16);
    }
  }
}

TEST_F(Questions, OnA16x16FloorTheDrawOf256ReadsAsZero) {
  NewFloor(16);
  PlaceFigure(100);
  SetAllLayers(2);
  TileLayers[5] = 7;  // the only answer: 5
  int zeros = 0;
  AskForSeeds(600, [&](const Question&) {
    EXPECT_EQ(AnswerTile, 5);
    // Of the operand pairs, 36 give 5: five sums, sixteen differences and fifteen divisions. Only
    // one is 0+5, so 600 seeds should show it about 17 times.
    zeros += QuestionText == "0+5";
  });
  EXPECT_GT(zeros, 0);
}

TEST_F(Questions, ALaterMatchReplacesAnEarlierOne) {
  NewFloor(4);
  PlaceFigure(16);
  SetAllLayers(2);
  TileLayers[2] = TileLayers[4] = 7;  // the answers can only be 2 and 4
  std::set<std::string> texts;
  AskForSeeds(600, [&](const Question&) {
    EXPECT_TRUE(AnswerTile == 2 || AnswerTile == 4);
    texts.insert(QuestionText);
  });
  EXPECT_TRUE(texts.count("2x2")) << "2,2 for 4";
  EXPECT_TRUE(texts.count("4#2")) << "4,2 for 2";
  EXPECT_FALSE(texts.count("2+2"));
  EXPECT_FALSE(texts.count("4-2"));
  // With b = 1 neither 'x' nor '#' is allowed, so nothing replaces the sum or the difference.
  EXPECT_TRUE(texts.count("3+1"));
  EXPECT_TRUE(texts.count("3-1"));
}

TEST_F(Questions, TheProgressBarFillsItsShareOfColumnsAndTheNumbersShowThreeLayers) {
  struct ProgressCase {
    int number, lastColumn;
  };
  NewFloor(4);
  // The bar has 130 columns from 490 on, and question k fills 130 * k / 15 of them, rounded up: 9
  // for the first, so 498 is the last, and all 130 for the fifteenth.
  for (const ProgressCase& c : {ProgressCase{1, 498}, ProgressCase{7, 550}, ProgressCase{14, 611},
                                ProgressCase{15, 619}}) {
    SCOPED_TRACE("question " + std::to_string(c.number));
    QuestionNumber = int16_t(c.number - 1);
    AskQuestion();
    EXPECT_EQ(QuestionNumber, c.number);
    int filled[16] = {}, open[16] = {};
    for (int x = 490; x <= 619; ++x)
      for (int y = 365; y <= 389; ++y) ++(x <= c.lastColumn ? filled : open)[GetPixel(x, y)];
    // The colours not listed are the allowed ones: 3, 5, 11 and 12 in the filled part, 7, 9, 11
    // and 12 in the open part. The front layers of the numbers keep 11 and 12 in both.
    for (int colour : {0, 1, 2, 4, 6, 7, 8, 9, 10, 13, 14, 15})
      EXPECT_EQ(filled[colour], 0) << "filled part, colour " << colour;
    for (int colour : {0, 1, 2, 3, 4, 5, 6, 8, 10, 13, 14, 15})
      EXPECT_EQ(open[colour], 0) << "open part, colour " << colour;
    for (int y = 365; y <= 389; ++y) EXPECT_EQ(GetPixel(620, y), 15) << "past the bar, row " << y;
    EXPECT_GT(open[11] + filled[11], 0);
    EXPECT_GT(open[12] + filled[12], 0);
    if (c.number == 1) {
      EXPECT_GT(open[7], 0) << "the back layer of /15 is still colour 7";
      for (int y = 365; y <= 389; ++y) {
        EXPECT_EQ(GetPixel(490, y), 5);
        EXPECT_EQ(GetPixel(498, y), 5);
        EXPECT_EQ(GetPixel(499, y), 9);
      }
    }
    if (c.number == 15) {
      EXPECT_GT(filled[3], 0) << "the back layer turned to colour 3";
      EXPECT_GT(filled[11], 0);
      EXPECT_GT(filled[12], 0);
    }
  }
}

struct WornFloor {
  const char* name;
  int n, figure;
  std::function<int(int)> layers;         // by tile
  std::function<bool(int)> allowedAnswer;  // by tile
};

TEST_F(Questions, AWornFloorRelaxesTheRulesOneByOneAndAlwaysEnds) {
  auto far4 = [](int t) { return t != 1 && t != 2 && t != 4 && t != 5 && t != 6; };
  // The cases give up one rule at a time: first the three layers, then the distance from the
  // figure, at last even the need for a layer. Tile 277 is beyond any question: it is prime, and
  // the largest sum on a 17 x 17 floor is 255 + 17 = 272. Another tile must be taken, even a hole.
  const WornFloor floors[] = {
      {"every tile has 2 layers", 4, 1, [](int) { return 2; },
       [&](int t) { return far4(t); }},
      {"far tiles 1 layer, neighbours 7", 4, 1,
       [&](int t) { return far4(t) ? 1 : 7; }, [&](int t) { return far4(t); }},
      {"only neighbours 2 and 5 left", 4, 1, [](int t) { return t == 2 || t == 5 ? 1 : 0; },
       [](int t) { return t == 2 || t == 5; }},
      {"all holes", 4, 6, [](int) { return 0; }, [](int t) { return t != 6 && t != 1; }},
      {"only tile 1 has layers", 4, 7, [](int t) { return t == 1 ? 7 : 0; },
       [](int t) { return t != 7 && t != 1; }},
      {"17x17, only 277 has 3 layers", 17, 1, [](int t) { return t == 277 ? 7 : 2; },
       [](int t) { return t != 277; }},
      {"17x17, only 277 is no hole", 17, 1, [](int t) { return t == 277 ? 7 : 0; },
       [](int t) { return t != 277 && t != 1; }},
  };
  for (const WornFloor& f : floors) {
    SCOPED_TRACE(f.name);
    NewFloor(f.n);
    PlaceFigure(f.figure);
    for (int t = 1; t <= f.n * f.n; ++t) TileLayers[t] = int16_t(f.layers(t));
    std::set<int> chosen;
    AskForSeeds(60, [&](const Question&) {
      EXPECT_TRUE(f.allowedAnswer(AnswerTile)) << AnswerTile;
      chosen.insert(AnswerTile);
    });
    EXPECT_GT(chosen.size(), 1u);
  }
}

TEST_F(Questions, LargeFloorsAlwaysFindAQuestion) {
  for (int n : {17, 20, 25}) {
    SCOPED_TRACE(n);
    NewFloor(n);
    PlaceFigure(n * n / 2);
    // The checks inside AskForSeeds are the whole test. Some tiles here have no question, such as
    // 283 with N = 25, where sums end at 280 and 283 is prime, so the search must get past them.
    AskForSeeds(200, [](const Question&) {});
  }
}

TEST_F(Questions, AFloorNeverGetsWiderThanTheTileTable) {
  // Set directly, so the oversized value reaches AskQuestion itself. The table holds 25 * 25 = 625
  // tiles, while 40 * 40 would reach 1600.
  BoardSize = 40;
  CurrentTile = 1;
  for (int t = 1; t <= 625; ++t) TileLayers[t] = 7;
  AskForSeeds(100, [](const Question& q) {
    EXPECT_LE(AnswerTile, 625);
    EXPECT_LE(q.b, 25);
  });
  BoardSize = 30;
  DrawPlayScreen();
  EXPECT_EQ(BoardSize, 25);
  EXPECT_EQ(TileSize, 18);
  // 25 tiles of 18 pixels take 450 of the 480 rows, which leaves 15 on each side.
  EXPECT_EQ(BoardOffset, 15);
  BoardSize = 40;
  // Cleared first, so that each 7 found afterwards was written by LayFloor.
  for (int t = 1; t <= 625; ++t) TileLayers[t] = 0;
  LayFloor();
  for (int t = 1; t <= 625; ++t) EXPECT_EQ(TileLayers[t], 7) << t;
}
// A damaged player record can give any stored level; the floor still starts at
// 4 x 4 rather than dividing by zero (0) or finding no tile to ask for (1).
TEST_F(Questions, AFloorNeverGetsNarrowerThanTheFirstLevel) {
  for (int16_t stored : {int16_t(-7), int16_t(0), int16_t(1), int16_t(3)}) {
    BoardSize = stored;
    // Comes first because it writes the corrected size back to BoardSize, which the floor and the
    // question then use.
    DrawPlayScreen();
    EXPECT_EQ(BoardSize, 4) << stored;
    EXPECT_EQ(TileSize, 112) << stored;
    LayFloor();
    CurrentTile = 1;
    AskQuestion();
    EXPECT_GE(AnswerTile, 2) << stored;
    EXPECT_LE(AnswerTile, 16) << stored;
  }
}
}  // namespace
