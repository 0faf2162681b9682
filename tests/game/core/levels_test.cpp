// Levels played through the real key poll by a host that walks to each
// answer, and the reaction and level end on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/core/levels.h"
#include "game/core/state.h"
#include "game/graphics/panels.h"
#include "level_host.h"
#include "audio/renderer.h"
#include "pc/graph.h"
#include "hosts/common/screen_shot.h"
#include "pc/key_buffer.h"
#include "pc/random.h"
#include "game/sound/sound_state.h"
#include "game/text/draw_text.h"

namespace {
// The top picture of the reaction to each of the fifteen questions of 4 x 4.
constexpr int TopPictureOf4x4[16] = {0, 2, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7, 8, 8, 9, 10};

// Which pixels of a rectangle differ from the background colour 15: the
// shape of what is written there, whatever shades the texts took.
std::vector<bool> Footprint(int x1, int y1, int x2, int y2) {
  std::vector<bool> shape;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) shape.push_back(ScreenPixels()[y * ScreenWidth + x] != 15);
  return shape;
}

// The footprint a text leaves when drawn alone into the cleared rectangle.
template <typename Draw>
std::vector<bool> FootprintOf(int x1, int y1, int x2, int y2, Draw draw) {
  SetFillStyle(SolidFill, 15);
  Bar(x1, y1, x2, y2);
  draw();
  return Footprint(x1, y1, x2, y2);
}

void ShotIfAsked(const std::string& name) {
  if (const char* dir = std::getenv("DORVEX_TEST_SHOTS")) WriteScreenShot(std::string(dir) + "/" + name);
}

struct Answered {
  int board, question, score, picture;
};

class Levels : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraph();
    MakeOneColourPictures();
    ResetGameState();
    ThinDelay = 0;
    IdleEnabled = 0;
    SoundState = 3;
    RandSeed = 7;  // a seed with which the walk is never walled in
  }

  // Every key that ended a reaction or a level end, with the state then.
  void NoteSpaces(LevelHost& host) {
    host.beforeSpace = [this] {
      spaces.push_back({BoardSize, QuestionNumber, GameScore, PictureShown()});
    };
  }
  std::vector<Answered> spaces;
};

TEST_F(Levels, AFourByFourLevelEndsAfter15AnswersAndLevel2Follows5x5With20) {
  LevelHost host;
  NoteSpaces(host);
  PlayLevel();
  EXPECT_EQ(QuitRequest, 0);
  EXPECT_EQ(QuestionNumber, 15);
  EXPECT_EQ(GameScore, 15);
  EXPECT_EQ(BoardSize, 5);
  ASSERT_EQ(spaces.size(), 16u) << "fifteen reactions and the level end";
  for (int q = 1; q <= 15; ++q) {
    EXPECT_EQ(spaces[q - 1].question, q);
    EXPECT_EQ(spaces[q - 1].score, q);
  }

  spaces.clear();
  PlayLevel();
  EXPECT_EQ(TileSize, 90);
  EXPECT_EQ(QuestionNumber, 20);
  EXPECT_EQ(GameScore, 20);
  EXPECT_EQ(BoardSize, 6);
  EXPECT_EQ(spaces.size(), 21u);

  // The level text of the play screen is still there: "level 2".
  const std::vector<bool> shown = Footprint(480, 400, 636, 444);
  EXPECT_NE(shown, FootprintOf(480, 400, 636, 444, [] { DrawLargeText("level 1", 492, 405); }));
  EXPECT_EQ(shown, FootprintOf(480, 400, 636, 444, [] { DrawLargeText("level 2", 492, 405); }));
}

TEST_F(Levels, ReactionsSwingUpToTheirTopPictureTheLevelEndShows9And10AndTheMusicFollows) {
  SoundState = 1;
  LevelHost host;
  host.beforeSpace = [] {
    if (GameScore == 8) ShotIfAsked("reaction.png");
  };
  const size_t firstEvent = MusicEvents().size();
  PlayLevel();

  // The host types after the fourth picture of each swing, so the reaction
  // ends on its top picture, except where the fourth picture came just
  // below a top of 5: then picture 4 stays.
  for (int q = 1; q <= 15; ++q) {
    SCOPED_TRACE("question " + std::to_string(q));
    std::vector<int> pictures;
    for (const Pause& p : host.pauses)
      if (p.score == q && p.ms >= 200) pictures.push_back(p.picture);
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_EQ(std::vector<int>(pictures.begin(), pictures.begin() + 4),
              (TopPictureOf4x4[q] == 2 ? std::vector<int>{1, 2, 1, 2}
               : TopPictureOf4x4[q] == 3 ? std::vector<int>{1, 2, 3, 2}
                                         : std::vector<int>{1, 2, 3, 4}));
    const int last = TopPictureOf4x4[q] == 5 ? 4 : TopPictureOf4x4[q];
    EXPECT_EQ(*std::max_element(pictures.begin(), pictures.end()), last);
    EXPECT_EQ(pictures.back(), last);
  }
  int celebration = 0;
  for (const Pause& p : host.pauses)
    if (p.ms == 150) {
      ++celebration;
      EXPECT_EQ(p.score, 15);
      EXPECT_TRUE(p.picture == 9 || p.picture == 10) << p.picture;
    }
  // The drain after the last reaction found the keyboard empty once already.
  EXPECT_EQ(celebration, 3) << "the host typed after the third picture";

  // The fourth channel is up only for each success.
  std::vector<int> fourth;
  for (size_t i = firstEvent; i < MusicEvents().size(); ++i) {
    const MusicEvent& e = MusicEvents()[i];
    ASSERT_EQ(e.kind, MusicEvent::Volumes);
    EXPECT_EQ(std::vector<int>(e.volumes, e.volumes + 3), (std::vector<int>{255, 255, 255}));
    fourth.push_back(e.volumes[3]);
  }
  std::vector<int> expected = {0};
  for (int q = 1; q <= 15; ++q) expected.insert(expected.end(), {255, 0});
  expected.push_back(255);  // "Gehaald!": stays full until the next level starts
  EXPECT_EQ(fourth, expected);
}

// The floor does not grow after a passed level (shown by the level end on
// its own below); here the level is laid and numbered for 10 x 10.
TEST_F(Levels, WithAFixedBoardTheLevelIs10x10AtLevel7) {
  FixedBoard = 1;
  BoardSize = 10;
  LevelHost host;
  host.leaveWhen = [] { return GameScore == 3; };
  PlayLevel();
  EXPECT_TRUE(host.left);
  EXPECT_EQ(TileSize, 45);
  EXPECT_EQ(BoardSize, 10);
  const std::vector<bool> shown = Footprint(480, 400, 636, 444);
  EXPECT_EQ(shown, FootprintOf(480, 400, 636, 444, [] { DrawLargeText("level 7", 492, 405); }));
}

TEST_F(Levels, LeavingOnTheSecondLevelAfter4AnswersLeavesGameScore4) {
  LevelHost host;
  host.leaveWhen = [] { return BoardSize == 5 && GameScore == 4; };
  RunGame();  // a wait for a key after leaving would throw
  EXPECT_TRUE(host.left);
  EXPECT_EQ(QuitRequest, 3);
  EXPECT_EQ(BoardSize, 5);
  EXPECT_EQ(GameScore, 4);
  EXPECT_EQ(QuestionNumber, 5);
}

TEST_F(Levels, EscOnTheLastQuestionShowsNoGehaaldAndKeepsTheFloor) {
  LevelHost host;
  NoteSpaces(host);
  host.leaveWhen = [] { return QuestionNumber == 15; };
  PlayLevel();  // "Gehaald!" would wait for a key: the host throws then
  EXPECT_TRUE(host.left);
  EXPECT_EQ(BoardSize, 4);
  EXPECT_EQ(GameScore, 14);
  EXPECT_EQ(spaces.size(), 14u);
  for (const Pause& p : host.pauses) EXPECT_NE(p.ms, 150) << "a picture of the level end";
  // The question panel still asks "Quit?".
  const std::vector<bool> shown = Footprint(489, 204, 620, 230);
  EXPECT_EQ(shown, FootprintOf(489, 204, 620, 230, [] { DrawMediumText("Quit?", 525, 205); }));
}

// Types a key when the reaction has shown a given number of pictures and
// notes every picture shown with its pause.
class PictureHost : public Host {
 public:
  explicit PictureHost(int swingPictures) : keyAt_(swingPictures - 1) {
    ClearKeyboard();
    last_ = EmulatedMicros();
    SetHost(this);
    if (keyAt_ == 0) PushKeystroke(' ', 57);  // waiting before the reaction starts
  }
  ~PictureHost() override { SetHost(nullptr); }
  void KeyboardFoundEmpty() override {
    // KeyPressed has just said no: the key is seen after one more picture.
    if (++empties_ == keyAt_) PushKeystroke(' ', 57);
  }
  void WaitForKey() override { throw ScriptEnded(); }
  void ClockAdvanced(uint64_t now) override {
    if (now - last_ >= 150000) shown.push_back({PictureShown(), int((now - last_) / 1000)});
    last_ = now;
  }
  std::vector<std::pair<int, int>> shown;  // picture, pause in ms

 private:
  int keyAt_, empties_ = 0;
  uint64_t last_ = 0;
};

std::vector<int> Pictures(const std::vector<std::pair<int, int>>& shown) {
  std::vector<int> pictures;
  for (auto& s : shown) pictures.push_back(s.first);
  return pictures;
}

struct SwingCase {
  int question, swingPictures;
  std::vector<int> pictures;  // the swing, then the run up to the top after the key
};

TEST_F(Levels, AfterTheKeyTheReactionRunsUpToItsTopPictureAt250Ms) {
  const SwingCase cases[] = {
      // T = 10; the key while swinging down from 10 to 3: up again from 2.
      {15, 17, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, /**/ 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The key just as the swing reached the top going up: picture 9 stays.
      {15, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {4, 3, {1, 2, 3, /**/ 2, 3}},               // T = 3
      {5, 6, {1, 2, 3, 4, 3, 2, /**/ 1, 2, 3, 4}},  // T = 4, back at the bottom
      {1, 4, {1, 2, 1, 2, /**/ 1, 2}},            // T = 2
      {1, 5, {1, 2, 1, 2, 1}},                   // T = 2, key with the swing at the top
      {10, 1, {1, /**/ 2, 3, 4, 5, 6, 7}},        // a key waiting already: one picture first
  };
  for (const SwingCase& c : cases) {
    SCOPED_TRACE("question " + std::to_string(c.question));
    BoardSize = 4;
    QuestionNumber = int16_t(c.question);
    // One draw of Random(5) per swing picture and no other draw.
    const uint32_t seed = RandSeed;
    std::vector<int> swingPauses;
    for (int k = 0; k < c.swingPictures; ++k) swingPauses.push_back(200 + 50 * Random(5));
    const uint32_t after = RandSeed;
    RandSeed = seed;

    PictureHost host(c.swingPictures);
    ShowReaction();
    EXPECT_EQ(Pictures(host.shown), c.pictures);
    EXPECT_EQ(RandSeed, after);
    ASSERT_EQ(host.shown.size(), c.pictures.size());
    for (size_t k = 0; k < host.shown.size(); ++k)
      EXPECT_EQ(host.shown[k].second, k < swingPauses.size() ? swingPauses[k] : 250) << k;
    EXPECT_EQ(PictureShown(), c.pictures.back());
    EXPECT_EQ(KeysWaiting(), 1) << "the key is left for the caller";
  }
}

TEST_F(Levels, TheTopPictureRisesFrom2To10ThroughTheLevel) {
  for (int q = 1; q <= 15; ++q) {
    const int top = TopPictureOf4x4[q];
    BoardSize = 4;
    QuestionNumber = int16_t(q);
    PictureHost host(2 * top - 2);  // up to the top and down to 2: the run up starts at 1
    ShowReaction();
    const std::vector<int> pictures = Pictures(host.shown);
    EXPECT_EQ(*std::max_element(pictures.begin(), pictures.end()), top) << "question " << q;
    EXPECT_EQ(pictures.back(), top) << "question " << q;
  }
  struct Ends {
    int board, question, top;
  };
  for (const Ends& e : {Ends{5, 1, 2}, Ends{5, 20, 10}, Ends{25, 120, 10}, Ends{25, 14, 2}}) {
    BoardSize = int16_t(e.board);
    QuestionNumber = int16_t(e.question);
    PictureHost host(2 * e.top - 2);
    ShowReaction();
    const std::vector<int> pictures = Pictures(host.shown);
    EXPECT_EQ(*std::max_element(pictures.begin(), pictures.end()), e.top)
        << e.board << " " << e.question;
  }
}

TEST_F(Levels, ALevelEndShowsGehaaldAndPictures9And10At150Ms) {
  struct Growth {
    int board, fixed, next;
  };
  for (const Growth& g : {Growth{4, 0, 5}, Growth{24, 0, 25}, Growth{25, 0, 25}, Growth{10, 1, 10}}) {
    SCOPED_TRACE(std::to_string(g.board) + (g.fixed ? " fixed" : ""));
    BoardSize = int16_t(g.board);
    FixedBoard = uint8_t(g.fixed);
    DrawPlayScreen();
    PictureHost host(30);
    ShowLevelPassed();
    EXPECT_EQ(BoardSize, g.next);
    ASSERT_EQ(host.shown.size(), 30u);
    std::set<int> pictures;
    for (auto& s : host.shown) {
      EXPECT_EQ(s.second, 150);
      pictures.insert(s.first);
    }
    EXPECT_EQ(pictures, (std::set<int>{9, 10}));
    EXPECT_EQ(KeysWaiting(), 0) << "the key is drained";
    EXPECT_EQ(Footprint(510, 240, 620, 255), std::vector<bool>(111 * 16, false))
        << "the prompt is erased";
    ShotIfAsked("level_passed_" + std::to_string(g.board) + ".png");
    const std::vector<bool> shown = Footprint(489, 204, 620, 230);
    EXPECT_EQ(shown, FootprintOf(489, 204, 620, 230, [] { DrawMediumText("Gehaald!", 510, 205); }));
  }
}
}  // namespace
