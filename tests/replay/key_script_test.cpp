// Key scripts: the tokens, and the delivery that models a person who types
// when the program is ready.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/key_feeder.h"
#include "replay/key_script.h"
#include "pc/key_buffer.h"
#include "pc/keyboard.h"
#include "support/script_items.h"

namespace {
TEST(KeyScriptTokens, NamesBecomeBiosKeystrokes) {
  // A letter brings the scan code of its key, while ";" and "@" stand for the character alone,
  // with scan code 0. Keys without a character have ch 0, and the char: and scan: forms spell out
  // either byte or both.
  struct Case { const char* token; uint8_t ch, scan; } cases[] = {
      {"a", 'a', 30},     {"Y", 'Y', 21},      {"5", '5', 6},     {";", ';', 0},
      {"Enter", 13, 28},  {"Esc", 27, 1},      {"Backspace", 8, 14}, {"Tab", 9, 15},
      {"Space", 32, 57},  {"Up", 0, 72},       {"Down", 0, 80},   {"Left", 0, 75},
      {"Right", 0, 77},   {"Home", 0, 71},     {"End", 0, 79},    {"PgUp", 0, 73},
      {"PgDn", 0, 81},    {"Ins", 0, 82},      {"Del", 0, 83},    {"F1", 0, 59},
      {"F3", 0, 61},      {"F10", 0, 68},      {"F11", 0, 133},   {"F12", 0, 134},
      {"Ctrl-A", 1, 30},  {"Ctrl-L", 12, 38},  {"Ctrl-S", 19, 31}, {"Ctrl-Z", 26, 44},
      {"Alt-N", 0, 49},   {"Alt-A", 0, 30},    {"char:0", 0, 0},  {"char:255", 255, 0},
      {"scan:61", 0, 61}, {"char:59:39", 59, 39}, {"char:0:72", 0, 72}, {"@", '@', 0}};
  for (const Case& c : cases) {
    ScriptKey key{};
    ASSERT_TRUE(ParseKeyToken(c.token, key)) << c.token;
    EXPECT_EQ(key.ch, c.ch) << c.token;
    EXPECT_EQ(key.scan, c.scan) << c.token;
  }
  // Names are matched with their case, numbers must fit in a byte, and an empty or surplus field
  // spoils the whole token.
  for (const char* bad : {"#", "enter", "F0", "F13", "Ctrl-a", "Alt-1", "char:256", "scan:",
                          "char:x", "ab", " ", "\x01",
                          "char:1:256", "char:1:", "char::1", "char:1:2:3"}) {
    ScriptKey key{};
    EXPECT_FALSE(ParseKeyToken(bad, key)) << bad;
  }
}

// A comment runs to the end of its line, so the Enter inside it is no key. The last number of an
// item holds a group's key count or a wait's milliseconds; the names of shots are kept apart in
// shotFiles.
TEST(KeyScriptParse, CommentsGroupsWaitsAndShots) {
  KeyScript s = ParseKeyScript("a # a comment Enter\n[ b Up ] wait:250\nshot:x.png Esc\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  // A group is its count followed by its keys.
  const std::vector<WantItem> want = {
      {ScriptItem::Key, 'a', 30, 0},  {ScriptItem::Group, 0, 0, 2}, {ScriptItem::Key, 'b', 48, 0},
      {ScriptItem::Key, 0, 72, 0},    {ScriptItem::Wait, 0, 0, 250}, {ScriptItem::Shot, 0, 0, 0},
      {ScriptItem::Key, 27, 1, 0}};
  ExpectItems(s, want);
  ASSERT_EQ(s.shotFiles.size(), 1u);
  EXPECT_EQ(s.shotFiles[0], "x.png");
  static_assert(sizeof(ScriptItem) == 8, "a key costs eight bytes");
}

TEST(KeyScriptParse, AnUnknownTokenIsNamedWithItsLine) {
  struct Case { const char* script; const char* message; } cases[] = {
      {"a\nb Entr", "\"Entr\" on line 2"},
      {"wait:x", "\"wait:x\" on line 1"},
      {"[ a\nb", "on line 1"},
      {"a ]", "\"]\" on line 1"},
      {"[ wait:5 ]", "\"wait:5\" on line 1"}};
  for (const Case& c : cases) {
    KeyScript s = ParseKeyScript(c.script);
    EXPECT_NE(s.error.find(c.message), std::string::npos) << c.script << " -> " << s.error;
    EXPECT_TRUE(s.items.empty());
  }
}

// Drives a KeyFeeder by hand, without a running program: now is the time in microseconds handed
// over with each empty test, and the callbacks note each shot with its time and whether the script
// ended.
class Feeder : public ::testing::Test {
 protected:
  void Load(const char* script) {
    // The keyboard buffer is not part of the fixture, so keys left by an earlier test would upset
    // the counts.
    ClearKeyboard();
    feeder.takeShot = [this](const std::string& f) { shots.push_back(f + "@" + std::to_string(now)); };
    feeder.scriptEnded = [this] { ended = true; };
    feeder.Load(ParseKeyScript(script));
  }
  void Empty() { feeder.FoundEmpty(now); }
  KeyFeeder feeder;
  std::vector<std::string> shots;
  bool ended = false;
  uint64_t now = 0;
};

TEST_F(Feeder, TheNextKeyEntersAfterThreeEmptyTestsInARow) {
  Load("a b");
  Empty();
  Empty();
  EXPECT_EQ(KeysWaiting(), 0);
  Empty();
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(ReadKey(), 'a');
  // The test reports the read to the feeder itself, which starts the count of empty tests again
  // from zero.
  feeder.KeyActivity();
  Empty();
  Empty();
  feeder.KeyActivity();  // a key read in between starts the count again
  Empty();
  Empty();
  EXPECT_EQ(KeysWaiting(), 0);
  Empty();
  EXPECT_EQ(KeysWaiting(), 1);
  ReadKey();
  feeder.KeyActivity();
  for (int i = 0; i < 3; ++i) Empty();
  EXPECT_TRUE(ended) << "used up and waiting again: the run ends";
}

// The third empty test, at time 0, starts the wait, so 100 ms are over at 100,000 microseconds and
// not at 99,999. Even the shot written before the wait is held until then, and both carry the time
// at which x enters.
TEST_F(Feeder, AWaitHoldsTheKeyBackAfterTheThirdEmptyTestAndShotsComeAtDelivery) {
  Load("shot:one wait:100 shot:two x");
  for (int i = 0; i < 3; ++i) Empty();
  EXPECT_EQ(KeysWaiting(), 0);
  EXPECT_TRUE(shots.empty());
  now = 99'999;
  Empty();
  EXPECT_EQ(KeysWaiting(), 0);
  now = 100'000;
  Empty();
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(shots, (std::vector<std::string>{"one@100000", "two@100000"}));
}

TEST_F(Feeder, AGroupEntersTogetherUpToTheBufferLimit) {
  // Seventeen keys, two more than the buffer holds; one delivery fills it, and the first key stays
  // in front.
  Load("[ a b c d e f g h i j k l m n o p q ]");
  for (int i = 0; i < 3; ++i) Empty();
  EXPECT_EQ(KeysWaiting(), 15);
  EXPECT_EQ(ReadKey(), 'a');
}

// DeliverAtOnce needs no three empty tests and skips the wait, as now never moves here, but it
// still takes the shot on the way to the key. A second call finds nothing left and ends the
// script.
TEST_F(Feeder, ReadKeyOnAnEmptyBufferTakesTheNextKeyAtOnce) {
  Load("wait:5000 shot:s Up");
  feeder.DeliverAtOnce();
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(shots.size(), 1u);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  feeder.DeliverAtOnce();
  EXPECT_TRUE(ended);
}

// With no key left to deliver, the wait still counts from the third empty test. The shot and the
// end then come together in the first empty test at or after 20,000 microseconds.
TEST_F(Feeder, ATrailingWaitLetsTheProgramRunOnBeforeTheEnd) {
  Load("wait:20 shot:last");
  for (int i = 0; i < 3; ++i) Empty();
  EXPECT_FALSE(ended);
  now = 20'000;
  Empty();
  EXPECT_TRUE(ended);
  EXPECT_EQ(shots, (std::vector<std::string>{"last@20000"}));
}
}  // namespace
