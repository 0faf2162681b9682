// The figure's moves over the floor: which keys move where, what each step
// thins, holes, the click, and the keys that move nothing.
#include <algorithm>
#include <set>

#include "floor_fixture.h"
#include "pc/clock.h"
#include "pc/screen.h"
#include "pc/speaker.h"
#include "game/text/draw_text.h"

namespace {
using Moves = FloorTest;

// Tiles are numbered from 1, row by row. A step onto tile t should take one layer from each
// multiple of t up to n * n, so with n = 5 a step onto 6 thins 6, 12, 18 and 24 and stops before
// 30. Tile 1 is the exception: it divides every number, yet its set is empty.
struct ThinCase {
  int n, from;
  const char* key;
  int to;
  std::set<int> thinned;
};

TEST_F(Moves, AStepThinsTheTileAndItsMultiplesOnePauseEach) {
  const ThinCase cases[] = {
      {4, 1, "Right", 2, {2, 4, 6, 8, 10, 12, 14, 16}},
      {5, 12, "Right", 13, {13}},
      {5, 1, "Down", 6, {6, 12, 18, 24}},
      {4, 2, "Left", 1, {}},
      {6, 8, "3", 15, {15, 30}},
  };
  for (const ThinCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " onto tile " + std::to_string(c.to));
    NewFloor(c.n);
    PlaceFigure(c.from);
    // No tile has number 0, so no landing can match the answer and end the walk before the keys
    // run out.
    AnswerTile = 0;
    StartTrace();
    WalkUntilKeysRunOut(c.key);
    const auto events = StopTrace();
    EXPECT_EQ(CurrentTile, c.to);
    for (int t = 1; t <= c.n * c.n; ++t)
      EXPECT_EQ(TileLayers[t], c.thinned.count(t) ? 6 : 7) << "tile " << t;
    EXPECT_EQ(Count(events, "Delay 200"), int(c.thinned.size()));
    // The others are redrawn with one layer less (fill colour 7); the tile
    // under the figure keeps its old look until it is left.
    for (int t : c.thinned) {
      if (t == c.to) continue;
      EXPECT_EQ(MainColour(t), 7) << "tile " << t;
    }
    // The fill colour is the layer count plus one. A thinned landing tile already counts 6 layers
    // here, but still shows 8, the colour of seven.
    EXPECT_EQ(MainColour(c.to), 8);
  }
}

TEST_F(Moves, EveryMoveKeyAndItsLetterTwinGoesItsWayAndOthersAreIgnored) {
  struct KeyCase {
    const char* keys;
    int dx, dy;
  };
  // The letter closing each group has the ASCII code that equals the scan code of the named key:
  // End is scan code 79 and 'O' is character 79. Both must move the figure alike. Zero dx and dy
  // mark keys that must be ignored.
  const KeyCase cases[] = {
      {"1 End O", -1, 1}, {"2 Down P", 0, 1}, {"3 PgDn Q", 1, 1},   {"4 Left K", -1, 0},
      {"6 Right M", 1, 0}, {"7 Home G", -1, -1}, {"8 Up H", 0, -1}, {"9 PgUp I", 1, -1},
      {"5 char:76 a Enter Space F3 = scan:76 F4", 0, 0},
  };
  ThinDelay = 0;
  for (const KeyCase& c : cases) {
    std::istringstream keys(c.keys);
    for (std::string key; keys >> key;) {
      SCOPED_TRACE(key);
      NewFloor(5);
      PlaceFigure(13);  // the middle of the floor: every way is open
      WalkUntilKeysRunOut(key);
      EXPECT_EQ(PlayerX, 2 + c.dx);
      EXPECT_EQ(PlayerY, 2 + c.dy);
      // Row and column count from 0 but tiles from 1: key 3 leads from (2, 2) to (3, 3), which is
      // tile 3 * 5 + 3 + 1 = 19.
      EXPECT_EQ(CurrentTile, (2 + c.dy) * 5 + 2 + c.dx + 1);
      if (c.dx == 0 && c.dy == 0) {
        for (int t = 1; t <= 25; ++t) EXPECT_EQ(TileLayers[t], 7) << "tile " << t;
      }
    }
  }
}

TEST_F(Moves, AStepOffTheFloorIsNotTakenEvenWhenOneDirectionIsFree) {
  struct EdgeCase {
    int tile;
    const char* keys;
  };
  // A diagonal is refused whole, never shortened to its free direction: 7 from tile 2 must not
  // slide left to tile 1. The column needs its own check too, because 6 from tile 8 would compute
  // 1 * 4 + 4 + 1 = 9, a real tile but one row down.
  const EdgeCase cases[] = {
      {2, "7 9 Home PgUp 8"},   // top row: left and right are free
      {5, "7 1 Home End 4"},    // left column: up and down are free
      {8, "9 3 PgUp PgDn 6"},   // right column
      {14, "1 3 End PgDn 2"},   // bottom row
      {1, "7 9 1 4 8"},         // top-left corner
      {16, "3 1 9 6 2"},        // bottom-right corner
  };
  for (const EdgeCase& c : cases) {
    std::istringstream keys(c.keys);
    for (std::string key; keys >> key;) {
      SCOPED_TRACE("tile " + std::to_string(c.tile) + " " + key);
      NewFloor(4);
      PlaceFigure(c.tile);
      // The floor alone: 448 pixels a side, four tiles of 112.
      const auto before = Pixels(16, 16, 463, 463);
      StartTrace();
      WalkUntilKeysRunOut(key);
      const auto events = StopTrace();
      EXPECT_EQ(CurrentTile, c.tile);
      EXPECT_EQ(Count(events, "Sound 500"), 0) << "a refused step clicks nothing";
      EXPECT_TRUE(Pixels(16, 16, 463, 463) == before) << "a refused step redraws nothing";
    }
  }
}

TEST_F(Moves, AHoleIsRefusedWithTheClickAndThinsNothing) {
  for (int state = 0; state <= 3; ++state) {
    SCOPED_TRACE("SoundState " + std::to_string(state));
    NewFloor(4);
    SetLayers(2, 0);
    // States 0 and 1 let the click sound, 2 and 3 mute it. Only the tone depends on the state;
    // NoSound is expected once in all four.
    SoundState = int16_t(state);
    StartTrace();
    WalkUntilKeysRunOut("Right");
    const auto events = StopTrace();
    EXPECT_EQ(PlayerX, 0);
    EXPECT_EQ(CurrentTile, 1);
    EXPECT_EQ(TileLayers[2], 0);
    for (int t = 3; t <= 16; ++t) EXPECT_EQ(TileLayers[t], 7) << "tile " << t;
    EXPECT_EQ(Count(events, "Delay 200"), 0);
    EXPECT_EQ(Count(events, "Sound 500"), state < 2 ? 1 : 0);
    EXPECT_EQ(Count(events, "NoSound"), 1);
    EXPECT_EQ(MainColour(2), 0);
  }
}

TEST_F(Moves, TheLastLayerGoesUnderTheFigureAndTheHoleIsDrawnDuringTheClick) {
  NewFloor(4);
  SetLayers(3, 1);
  PlaceFigure(2);
  WalkUntilKeysRunOut("Right");
  EXPECT_EQ(CurrentTile, 3);
  EXPECT_EQ(TileLayers[3], 0) << "the tile under the figure may become a hole";

  WalkUntilKeysRunOut("Left");
  EXPECT_EQ(CurrentTile, 2);
  EXPECT_EQ(MainColour(3), 0);

  // Tile 6 is a multiple of 3, so it would show a wrongly accepted step. It is down to 5 by now:
  // the step onto 3 took one layer and the step back onto 2 another.
  const int16_t layersBefore = TileLayers[6];
  WalkUntilKeysRunOut("Right");
  EXPECT_EQ(CurrentTile, 2) << "the hole cannot be entered again";
  EXPECT_EQ(TileLayers[6], layersBefore);
}

TEST_F(Moves, TheClickLastsAsLongAsTheRedrawOfTheTileLeftBehind) {
  NewFloor(4);
  SetLayers(3, 1);
  PlaceFigure(2);
  WalkUntilKeysRunOut("Right");  // tile 3 becomes a hole under the figure
  // The log keeps growing over both walks, so its length here is the index of the first event of
  // the step back.
  const size_t first = SpeakerEvents().size();
  WalkUntilKeysRunOut("Left");
  const auto& events = SpeakerEvents();
  ASSERT_GE(events.size(), first + 2);
  EXPECT_EQ(events[first].hz, 500);
  EXPECT_EQ(events[first + 1].hz, 0);
  // 5000 PutPixel calls of the hole's sprinkle alone take 25 ms of machine time.
  EXPECT_GE(events[first + 1].micros - events[first].micros, 25000u);
}

TEST_F(Moves, TheAnswerTuneComesBeforeTheThinningAndTheWalkReturns) {
  NewFloor(4);
  AnswerTile = 2;
  // A pause of 700 marks the thinning in the trace; eight are due, for tiles 2, 4 and so on up to
  // 16.
  ThinDelay = 7;
  StartTrace();
  {
    ScriptHost host("Right");
    // The script holds one key, so returning without an exception shows that the walk ended on the
    // answer by itself.
    EXPECT_NO_THROW(WalkToAnswer());
  }
  const auto events = StopTrace();
  EXPECT_EQ(CurrentTile, 2);
  EXPECT_EQ(TileLayers[2], 6);
  const auto firstPause = std::find(events.begin(), events.end(), "Delay 700");
  ASSERT_NE(firstPause, events.end());
  EXPECT_EQ(Count(events, "Delay 700"), 8);
  const auto tuneStart = std::find(events.begin(), events.end(), "Sound 501");
  EXPECT_LT(tuneStart, firstPause) << "the tune plays before the thinning";
  // Only the events from the first pause on are searched, so a 900 Hz note earlier in the tune is
  // allowed.
  EXPECT_EQ(std::find(firstPause, events.end(), "Sound 900"), events.end());
}

TEST_F(Moves, EscAnsweredNoGoesOnAndYesEndsTheWalkWhereTheFigureStands) {
  NewFloor(4);
  PlaceFigure(6);
  AnswerTile = 16;
  QuestionText = "8x2";
  ShowQuestion();
  StartTrace();
  WalkUntilKeysRunOut("Esc Esc x n");
  auto events = StopTrace();
  EXPECT_EQ(QuitRequest, 0);
  EXPECT_EQ(CurrentTile, 6);
  EXPECT_EQ(Count(events, "Sound 500"), 0) << "no tile is redrawn after no";

  StartTrace();
  {
    // After yes the walk must return by itself, with QuitRequest as the sign that it was broken
    // off.
    ScriptHost host("Esc y");
    EXPECT_NO_THROW(WalkToAnswer());
  }
  events = StopTrace();
  EXPECT_EQ(QuitRequest, 3);
  EXPECT_EQ(CurrentTile, 6);
  EXPECT_EQ(Count(events, "Sound 500"), 1) << "the tile under the figure is redrawn";
  EXPECT_EQ(Count(events, "Delay 200"), 0);
  for (int t = 1; t <= 16; ++t) EXPECT_EQ(TileLayers[t], 7) << "tile " << t;
}

TEST_F(Moves, ThePauseIsAHundredTimesThinDelayKeptToSixteenBits) {
  // 655 * 100 = 65500 still fits in 16 unsigned bits, while 656 * 100 = 65600 would wrap to 64.
  // Larger values therefore stay at 65500 and negative ones at 0.
  const std::pair<int, const char*> cases[] = {
      {0, "Delay 0"}, {2, "Delay 200"}, {655, "Delay 65500"}, {656, "Delay 65500"},
      {30000, "Delay 65500"}, {-1, "Delay 0"}, {-400, "Delay 0"}};
  for (auto [delay, event] : cases) {
    SCOPED_TRACE(delay);
    NewFloor(5);
    PlaceFigure(12);
    ThinDelay = int16_t(delay);
    StartTrace();
    WalkUntilKeysRunOut("Right");  // onto 13: only itself
    const auto events = StopTrace();
    EXPECT_EQ(Count(events, event), 1);
  }
}

TEST_F(Moves, HelpAndTheSoundSwitchMoveNothingAndLeaveTheFloorAlone) {
  // ';' and '<' are characters 59 and 60, the scan codes of F1 and F2, so they are held to the
  // same result.
  for (const char* keys : {"F1 a", "F2", "; a", "<", "F1 a F2 F1 b"}) {
    SCOPED_TRACE(keys);
    NewFloor(4);
    PlaceFigure(6);
    // Nine pixels more than the floor on each side, so damage to its surroundings shows as well.
    const auto floor = Pixels(7, 7, 472, 472);
    WalkUntilKeysRunOut(keys);
    EXPECT_EQ(CurrentTile, 6);
    EXPECT_EQ(PlayerX, 1);
    EXPECT_EQ(PlayerY, 1);
    for (int t = 1; t <= 16; ++t) EXPECT_EQ(TileLayers[t], 7) << "tile " << t;
    EXPECT_TRUE(Pixels(7, 7, 472, 472) == floor);
  }
}

TEST_F(Moves, TheSoundPopupTogglesShowsItsTextAndPutsTheScreenBack) {
  struct PopupCase {
    int from, to;
    bool mix;
  };
  // Each pair adds up to 3, so a toggle always crosses between the sounding states 0 and 1 and the
  // muted 2 and 3. Only the change from 2 to 1 sets the mixer volumes.
  const PopupCase cases[] = {{1, 2, false}, {2, 1, true}, {0, 3, false}, {3, 0, false}};
  for (const PopupCase& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from));
    NewFloor(4);
    const auto before = Pixels(480, 275, 629, 319);
    SoundState = int16_t(c.from);
    StartTrace();
    ShowSoundPopup();
    const auto events = StopTrace();
    EXPECT_EQ(SoundState, c.to);
    EXPECT_EQ(Count(events, "MusicSetVolumes 255 255 255 0"), c.mix ? 1 : 0);
    EXPECT_EQ(Count(events, "Delay 1000"), 1);
    EXPECT_TRUE(Pixels(480, 275, 629, 319) == before);
  }
}

// Keeps what the sound notice panel shows when the clock jumps by a second or more.
class PauseWatcher : public Host {
 public:
  // The watcher is the host from here until its destructor, so it must live around the call it
  // observes.
  explicit PauseWatcher(uint64_t now) : last_(now) { SetHost(this); }
  ~PauseWatcher() override { SetHost(nullptr); }
  void WaitForKey() override {}
  void ClockAdvanced(uint64_t now) override {
    if (now - last_ >= 1000000) {
      const uint8_t* screen = ScreenPixels();
      shown.clear();
      for (int y = 275; y <= 319; ++y)
        for (int x = 480; x <= 629; ++x) shown.push_back(screen[y * ScreenWidth + x]);
    }
    // Updated on every call, so that many small advances never add up to a false second.
    last_ = now;
  }
  std::vector<uint8_t> shown;

 private:
  uint64_t last_;
};

TEST_F(Moves, TheSoundPopupSaysOnOrOffDuringItsSecond) {
  NewFloor(4);
  auto panelWith = [](const std::string& text) {
    // The same seed is set again before the popup, so any random pixels of the panel come out
    // equal in both pictures.
    RandSeed = 9;
    DrawPanel(480, 275, 629, 319);
    DrawMediumText(text, 510, 285);
    return Pixels(480, 275, 629, 319);
  };
  const auto on = panelWith("sound on"), off = panelWith("sound off");
  // If both pictures were equal, the comparison below could not tell on from off.
  ASSERT_FALSE(on == off);
  for (int from : {0, 1, 2, 3}) {
    SCOPED_TRACE(from);
    SoundState = int16_t(from);
    RandSeed = 9;
    PauseWatcher watcher(EmulatedMicros());
    ShowSoundPopup();
    // SoundState is read after the toggle: from 1 it has become 2, so "sound off" is expected.
    // Without a jump of a second, shown stays empty and the check fails.
    EXPECT_TRUE(watcher.shown == (SoundState < 2 ? on : off));
  }
}
}  // namespace
