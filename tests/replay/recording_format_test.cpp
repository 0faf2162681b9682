// Recordings as key scripts: the header, the stamped keys and the end; the
// token every keystroke is written as; and reading a script from a file or a
// pipe without hanging or filling the memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "replay/key_script.h"
#include "replay/key_script_file.h"
#include "support/scratch_dir.h"
#include "support/script_items.h"

namespace {
TEST(RecordingFormat, HeaderStampsAndEndParse) {
  // Arguments are percent-coded, so a%20b%23%25 is read as "a b#%". Repeated file: tokens for one
  // name append their bytes, 00ff10 and then 41 making four, while none records that there was no
  // such file. A bare stamp means Clock, "?" means Poll and "!" means Read, and it covers all keys
  // up to the next stamp.
  KeyScript s = ParseKeyScript(
      "# made by a test\nrecord:1\nseed:4294967295\narg:v arg:0 arg:a%20b%23%25\n"
      "file:dorvex.dat:00ff10\nfile:dorvex.dat:41\nfile:dorvex.cfg:none\n"
      "shot:s.png\n@5 a Up\n@5? char:59:39\n@1099511627775! Enter\n@1099511627775 end:SIGTERM\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  const RecordingHeader& h = s.header;
  EXPECT_EQ(h.version, 1);
  EXPECT_EQ(h.seed, 4294967295u);
  EXPECT_EQ(h.args, (std::vector<std::string>{"v", "0", "a b#%"}));
  ASSERT_TRUE(h.files.at("dorvex.dat"));
  // The length is given because the bytes begin with a zero, which would otherwise end the string
  // at once.
  EXPECT_EQ(*h.files.at("dorvex.dat"), std::string("\x00\xff\x10\x41", 4));
  EXPECT_FALSE(h.files.at("dorvex.cfg"));
  // MaxStampMicros is the 1099511627775 of the script, and two stamps may carry the same time.
  const std::vector<WantItem> want = {
      {ScriptItem::Shot, 0, 0, 0},
      {ScriptItem::Stamp, uint8_t(KeyMoment::Clock), 0, 5}, {ScriptItem::Key, 'a', 30, 0},
      {ScriptItem::Key, 0, 72, 0},
      {ScriptItem::Stamp, uint8_t(KeyMoment::Poll), 0, 5}, {ScriptItem::Key, 59, 39, 0},
      {ScriptItem::Stamp, uint8_t(KeyMoment::Read), 0, MaxStampMicros}, {ScriptItem::Key, 13, 28, 0},
      {ScriptItem::Stamp, uint8_t(KeyMoment::Clock), 0, MaxStampMicros},
      {ScriptItem::End, uint8_t(RunEnd::Terminate), 0, 0}};
  ExpectItems(s, want);
}

// The code matters only for RunEnd::Exit, where 0 is written as end:quit and other codes as
// end:error with the number. The 99 given with ScriptUsedUp leaves no trace in its token.
TEST(RecordingFormat, EveryWayARunEndsIsWrittenAndReadBack) {
  struct Case { RunEnd end; int code; const char* token; } cases[] = {
      {RunEnd::Exit, 0, "end:quit"},           {RunEnd::Exit, 5, "end:error:5"},
      {RunEnd::Exit, 1, "end:error:1"},        {RunEnd::Interrupt, 0, "end:SIGINT"},
      {RunEnd::Terminate, 0, "end:SIGTERM"},   {RunEnd::WindowClosed, 0, "end:close"},
      {RunEnd::ScriptUsedUp, 99, "end:script"}};
  for (const Case& c : cases) {
    EXPECT_EQ(EndToken(c.end, c.code), c.token);
    KeyScript s = ParseKeyScript(std::string("record:1 seed:1 @7 ") + c.token);
    ASSERT_TRUE(s.error.empty()) << c.token << ": " << s.error;
    // The stamp is the first item and the end the second, with the kind of end in ch and the exit
    // code in low.
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[1].kind, ScriptItem::End);
    EXPECT_EQ(RunEnd(s.items[1].ch), c.end) << c.token;
    if (c.end == RunEnd::Exit) {
      EXPECT_EQ(int(s.items[1].low), c.code) << c.token;
    }
  }
}

// Each script breaks one rule of the format, and the message must name the offending token or the
// rule. No items may remain, so a damaged recording is never replayed in part.
TEST(RecordingFormat, WhatARecordingCannotHoldIsRefusedWithItsLine) {
  struct Case { const char* script; const char* message; } cases[] = {
      {"record:2", "format \"record:2\""},
      {"a record:1", "\"record:1\""},  // only the first token makes a recording
      {"@5 a", "\"@5\""},              // a stamp outside a recording
      {"record:1\nseed:1\na", "key \"a\" without a time on line 3"},
      {"record:1 @9 a\n@8 b", "time \"@8\" before the one ahead of it on line 2"},
      {"record:1 @9 [ a ]", "group \"[\" in a recording"},
      {"record:1 @9 wait:5 a", "\"wait:5\""},
      {"record:1 @9 a seed:2", "\"seed:2\""},  // the header is over once keys came
      {"record:1 @9 end:quit\n@10 a", "\"@10\" after the end of the recording on line 2"},
      {"record:1 end:quit", "without a time"},
      {"record:1 @9 end:error:0", "\"end:error:0\""},
      {"record:1 @9 end:later", "\"end:later\""},
      {"record:1 seed:1 seed:2", "second seed"},
      {"record:1 seed:4294967296", "\"seed:4294967296\""},
      {"record:1 file:../x:00", "unknown embedded file"},
      {"record:1 file:dorvex.dat:0g", "bad file bytes"},
      {"record:1 file:dorvex.dat:abc", "bad file bytes"},
      {"record:1 file:dorvex.dat:00 file:dorvex.dat:none", "after the file's bytes"},
      {"record:1 arg:%4", "bad argument"},
      {"record:1 @1099511627776 a", "bad time"},
      {"record:1 @12x a", "bad time"}};
  for (const Case& c : cases) {
    KeyScript s = ParseKeyScript(c.script);
    EXPECT_NE(s.error.find(c.message), std::string::npos) << c.script << " -> " << s.error;
    EXPECT_TRUE(s.items.empty()) << c.script;
  }
}

// Goes through all 65,536 pairs of character and scan code. A short name is right only if it reads
// back as the same pair: "a" means scan code 30, so 'a' with scan code 0 must become char:97.
TEST(RecordingFormat, EveryKeystrokeIsWrittenAsATokenThatReadsBackAsIt) {
  for (int ch = 0; ch < 256; ++ch)
    for (int scan = 0; scan < 256; ++scan) {
      const ScriptKey key{uint8_t(ch), uint8_t(scan)};
      const std::string token = KeyToken(key);
      ScriptKey back{};
      ASSERT_TRUE(ParseKeyToken(token, back)) << token;
      ASSERT_EQ(back.ch, key.ch) << token;
      ASSERT_EQ(back.scan, key.scan) << token;
    }
  // The plain names where they fit.
  EXPECT_EQ(KeyToken({'a', 30}), "a");
  EXPECT_EQ(KeyToken({0, 72}), "Up");
  EXPECT_EQ(KeyToken({12, 38}), "Ctrl-L");
  EXPECT_EQ(KeyToken({0, 59}), "F1");
  EXPECT_EQ(KeyToken({'a', 0}), "char:97");
  EXPECT_EQ(KeyToken({';', 39}), "char:59:39");
}

// A blank would split the token, "#" would start a comment and "%" starts an escape, so ArgToken
// has to code them. The empty argument must still count as one.
TEST(RecordingFormat, AnyArgumentSurvivesItsToken) {
  for (const std::string& arg : std::vector<std::string>{"", "v", "a b", "#%", std::string("\x00\x01\xff\x7f", 4), "]"}) {
    KeyScript s = ParseKeyScript("record:1 " + ArgToken(arg));
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.header.args.size(), 1u);
    EXPECT_EQ(s.header.args[0], arg);
  }
}

// Read leaves the parsed script in script, or the reason for a refusal in why; the tests look at
// why only after Read has returned false, or to explain an unexpected failure.
class ScriptFile : public ::testing::Test {
 protected:
  bool Read(const std::string& path) { return ReadKeyScriptFile(path, script, why); }
  ScratchDir dir{"script_file"};
  KeyScript script;
  std::string why;
};

TEST_F(ScriptFile, ARegularFileIsReadWhole) {
  std::string text;
  // Each line is 20 bytes with two keys, so the file has some 400,000 bytes and, with the last
  // Enter, 40,001 items.
  for (int i = 0; i < 20000; ++i) text += "Up Down # a comment\n";  // past one read's worth
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Read opens it.
  std::ofstream(dir / "keys.txt") << text << "Enter";  // no line end at the very end
  ASSERT_TRUE(Read((dir / "keys.txt").string())) << why;
  ASSERT_TRUE(script.error.empty()) << script.error;
  EXPECT_EQ(script.items.size(), 40001u);
  EXPECT_EQ(script.items.back().ch, 13);
}

// A pause between two writes is not the end of a pipe; the end comes only when the write side is
// closed. The reader must therefore wait through the 300 ms and still find c and d as two keys.
TEST_F(ScriptFile, APipeIsReadUntilItsWriterCloses) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    const std::string a = "a b\nc", b = " d\n";
    EXPECT_EQ(write(fds[1], a.data(), a.size()), ssize_t(a.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a line split over two writes
    EXPECT_EQ(write(fds[1], b.data(), b.size()), ssize_t(b.size()));
    close(fds[1]);
  });
  const bool ok = Read("/dev/fd/" + std::to_string(fds[0]));  // as DORVEX_KEYS=<(...) gives it
  // The thread is joined before any ASSERT can leave the test, since destroying a joinable
  // std::thread terminates the program. The read end stays open until then, so the writer never
  // writes to a pipe without a reader.
  writer.join();
  close(fds[0]);
  ASSERT_TRUE(ok) << why;
  ASSERT_EQ(script.items.size(), 4u);
  EXPECT_EQ(script.items[2].ch, 'c');
  EXPECT_EQ(script.items[3].ch, 'd');
}

// A FIFO without a writer must not be taken for an empty script: the writer opens it only after
// 500 ms, and its keys still have to arrive.
TEST_F(ScriptFile, AFifoWhoseWriterComesLaterIsWaitedFor) {
  const std::string fifo = (dir / "keys.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int fd = open(fifo.c_str(), O_WRONLY);
    EXPECT_EQ(write(fd, "x y\n", 4), 4);
    close(fd);
  });
  const bool ok = Read(fifo);
  writer.join();
  ASSERT_TRUE(ok) << why;
  EXPECT_EQ(script.items.size(), 2u);
}

TEST_F(ScriptFile, NothingHangsOrFillsTheMemory) {
  const std::string fifo = (dir / "silent.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Read(fifo)) << "a FIFO nobody writes to";
  EXPECT_NE(why.find("silent"), std::string::npos) << why;
  // The bound is generous: it only has to tell giving up from waiting forever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

  // One device never ends and the other ends at once, yet both get the same message, so it is the
  // kind of file that is refused and not its contents.
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    EXPECT_FALSE(Read(device)) << device;
    EXPECT_EQ(why, "not a regular file or a pipe") << device;
  }
  EXPECT_FALSE(Read(dir.string())) << "a directory";
  EXPECT_FALSE(Read((dir / "none.txt").string()));
  // This is the system's own text for ENOENT.
  EXPECT_EQ(why, "No such file or directory");

  // An endless pipe of comments is cut at the limit.
  std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the end by EPIPE
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    // With its line end a chunk is 1,024 bytes, so 65,536 of them reach 64 MiB. Comments add no
    // items, so the limit has to count the bytes read and not the keys.
    const std::string line(1023, '#');
    const std::string chunk = line + "\n";
    while (write(fds[1], chunk.data(), chunk.size()) > 0) {}
  });
  const bool ok = Read("/dev/fd/" + std::to_string(fds[0]));
  // This must come before the join: with the read end still open, the writer would block on a full
  // pipe and never finish.
  close(fds[0]);  // the writer sees EPIPE
  writer.join();
  // The write end is closed only now because the thread was using it until the join.
  close(fds[1]);
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, "longer than 64 MiB");
}
}  // namespace
