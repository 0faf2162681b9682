#include "game/core/questions.h"

#include <cstdlib>
#include <string>

#include "game/core/floor_size.h"
#include "game/core/state.h"
#include "game/graphics/panels.h"
#include "pc/graph.h"
#include "pc/random.h"
#include "game/text/draw_text.h"

namespace {
// The answer must be a tile with layers to spare, away from the figure. When a
// worn floor has no such tile, the rules are relaxed one after the other, so a
// question is always found; a hole is chosen only when no other tile is left.
struct AnswerRule {
  int minLayers;
  bool awayFromFigure;  // not a neighbour of the figure's tile by number
};
constexpr AnswerRule AnswerRules[] = {
    {3, true}, {2, true}, {1, true}, {1, false}, {-32768, false},
};

constexpr char OperatorSigns[] = " +-x#";  // by kind 1..4; "#" is drawn as a division sign

// Whether some draw of the operands can give v: the first operand keeps only
// 8 bits of 1..n*n, the second is 1..n. From 17 tiles per side on, some tiles
// cannot be reached this way and would make the operator search endless.
bool CanBeWritten(int v, int n) {
  const int aLow = n * n >= 256 ? 0 : 1;
  const int aHigh = n * n < 255 ? n * n : 255;
  if (v - 1 >= aLow && v - 1 <= aHigh) return true;  // (v - 1) + 1
  for (int a = aLow; a <= aHigh; ++a)
    for (int b = 1; b <= n; ++b)
      if (a + b == v || a - b == v || (a > 1 && b > 1 && a * b == v) ||
          (b > 1 && a % b == 0 && a / b == v))
        return true;
  return false;
}

bool NextToFigure(int t, int c, int n) {
  const int d = std::abs(t - c);
  return d == 1 || d == n || d == n - 1 || d == n + 1;
}

// Whether tile t can come out of the draw loop under the rule (without drawing).
bool Qualifies(int t, int c, int n, const AnswerRule& rule) {
  return t > 1 && t != c && !(rule.awayFromFigure && NextToFigure(t, c, n)) &&
         TileLayers[t] >= rule.minLayers && CanBeWritten(t, n);
}

bool SomeTileQualifies(int c, int n, const AnswerRule& rule) {
  for (int t = 2; t <= n * n; ++t)
    if (Qualifies(t, c, n, rule)) return true;
  return false;
}

// The draws of one pick. Every test works on the value left by the tests
// before it, so a rejected draw still takes the two coin flips for tiles 2 and 3.
void DrawAnswerTile(int c, int n, const AnswerRule& rule) {
  for (;;) {
    int t = Random(uint16_t(n * n)) + 1;
    if (t == c) t = 0;
    if (rule.awayFromFigure) {
      const int d = std::abs(t - c);
      if (d == 1) t = 0;
      if (d == n) t = 0;
      if (d == n - 1) t = 0;
      if (d == n + 1) t = 0;
    }
    if (t < 4 && Random(2) != 0) t = 0;
    if (t < 3 && Random(2) != 0) t = 0;
    if (t > 1 && TileLayers[t] >= rule.minLayers && CanBeWritten(t, n)) {
      AnswerTile = int16_t(t);
      return;
    }
  }
}

void ChooseAnswerTile(int n) {
  for (const AnswerRule& rule : AnswerRules)
    if (SomeTileQualifies(CurrentTile, n, rule)) {
      DrawAnswerTile(CurrentTile, n, rule);
      return;
    }
}

// Draws operands until they give the answer; a later match replaces an
// earlier one, so 2,2 for 4 reads 2x2 and 4,2 for 2 reads 4#2.
void ChooseQuestion(int n) {
  uint8_t a, b;
  int kind;
  do {
    a = uint8_t(Random(uint16_t(n * n)) + 1);
    b = uint8_t(Random(uint16_t(n)) + 1);
    kind = 0;
    if (a + b == AnswerTile) kind = 1;
    if (a - b == AnswerTile) kind = 2;
    if (a > 1 && b > 1 && a * b == AnswerTile) kind = 3;
    if (b > 1 && a % b == 0 && a / b == AnswerTile) kind = 4;
  } while (kind == 0);
  QuestionText = std::to_string(a) + OperatorSigns[kind] + std::to_string(b);
}

// Each number of the progress panel is drawn three times: the back layer in
// colour 7 (turned to 3 by the fill), then 11 and 12 in front.
void DrawProgress(int n) {
  const int total = 5 * n - 5;
  const std::string totalText = "/" + std::to_string(total);
  DrawPanel(480, 355, 629, 399);
  SetFillStyle(SolidFill, 9);
  Bar(490, 365, 619, 389);
  NumberText = std::to_string(QuestionNumber);
  DrawText(LargeFace, NumberText, 508, 359, 7, 7, 1);
  NumberText = std::to_string(total);
  DrawText(MediumFace, totalText, 564, 368, 7, 7, 1);

  int w = 130 * QuestionNumber / total;
  if (QuestionNumber == total) w = 129;
  for (int x = 490; x <= 490 + w; ++x)
    for (int y = 365; y <= 389; ++y) PutPixel(x, y, GetPixel(x, y) == 7 ? 3 : 5);

  NumberText = std::to_string(QuestionNumber);
  DrawText(LargeFace, NumberText, 504, 358, 11, 11, 1);
  DrawText(LargeFace, NumberText, 502, 357, 12, 12, 1);
  DrawText(MediumFace, totalText, 561, 367, 11, 11, 1);
  DrawText(MediumFace, totalText, 560, 366, 12, 12, 1);
}
}  // namespace

void AskQuestion() {
  const int n = FloorSize();
  ChooseAnswerTile(n);
  ChooseQuestion(n);
  ShowQuestion();
  ++QuestionNumber;
  DrawProgress(n);
}
