// libFuzzer target for the player register: arbitrary bytes as the player
// file, then a game recorded for one of its players, the sort and the save.
// Built with address and undefined-behaviour sanitizers; it stops on any
// record written back that differs from the one read, other than the record
// of the game.
//
// Input: byte 0 picks the current player, bytes 1-2 and 3-4 are BoardSize and
// GameScore (low byte first), the rest is the player file.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/players/register.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
constexpr size_t RecordSize = sizeof(PlayerRecord);

std::string Bytes(const PlayerRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), RecordSize);
}

// The sort key worked out here on its own: at most 16 name bytes, a..z upper-cased.
std::string Key(const std::string& record) {
  size_t length = std::min<size_t>(uint8_t(record[0]), 16);
  std::string key = record.substr(1, length);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  return key;
}

int16_t Int16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }

PlayerRecord Expected(PlayerRecord r, int16_t board, int16_t score) {
  if (r.Level < board) {
    r.Level = board;
    r.HiScore = 0;
  }
  if (r.HiScore < score) r.HiScore = score;
  r.GamesPlayed = int16_t(r.GamesPlayed + 1);
  return r;
}

struct InScratch {
  InScratch() { EnterFuzzScratch(); }
  ~InScratch() { LeaveFuzzScratch(); }
};

// The scratch directory holds the register and nothing else.
bool OnlyTheRegister() {
  DIR* d = opendir(".");
  if (!d) return false;
  bool only = true;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    only = only && (name == "." || name == ".." || name == "dorvex.dat");
  }
  closedir(d);
  return only;
}

int Run(const uint8_t* data, size_t size);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzScratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  InScratch here;
  return Run(data, size);
}

namespace {
int Run(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data) + 5, size - 5);
  // A part record within the first 255 ends the run with error 100 (the unit
  // tests cover that); past them the rest of the file is not read.
  if (file.size() % RecordSize != 0 && file.size() < MaxPlayers * RecordSize) return 0;
  std::ofstream("dorvex.dat", std::ios::binary | std::ios::trunc) << file;

  ReadPlayerFile();
  const size_t count = std::min<size_t>(file.size() / RecordSize, MaxPlayers);
  Check(PlayerCount == count, "player count");
  std::vector<std::string> read;
  for (size_t slot = 1; slot <= count; ++slot) {
    read.push_back(Bytes(PlayerTable[slot]));
    Check(read.back() == file.substr((slot - 1) * RecordSize, RecordSize), "record as read");
    // An exact-size copy on the heap: a name read past its 16 bytes trips the sanitizer.
    auto alone = std::make_unique<PlayerRecord>(PlayerTable[slot]);
    const std::string name = PlayerName(*alone);
    Check(name.size() == std::min<size_t>(alone->NameLength, 16) &&
              name == read.back().substr(1, name.size()),
          "name");
    FindPlayer(name);
    Check(PlayerFound() && CurrentPlayer <= slot && PlayerName(PlayerTable[CurrentPlayer]) == name,
          "find");
  }

  std::vector<std::string> expected = read;
  if (count > 0) {
    CurrentPlayer = uint8_t(data[0] % count + 1);
    BoardSize = Int16(data + 1);
    GameScore = Int16(data + 3);
    expected[CurrentPlayer - 1] =
        Bytes(Expected(PlayerTable[CurrentPlayer], BoardSize, GameScore));
    const std::string changed = expected[CurrentPlayer - 1];
    RecordGameResult();
    SortPlayers();
    Check(Bytes(PlayerTable[CurrentPlayer]) == changed, "current player followed its record");
  } else {
    SortPlayers();
  }
  SavePlayers();

  std::ifstream in("dorvex.dat", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  Check(saved.size() == count * RecordSize, "saved size");
  std::vector<std::string> written;
  for (size_t i = 0; i < count; ++i) written.push_back(saved.substr(i * RecordSize, RecordSize));
  for (size_t i = 1; i < written.size(); ++i)
    Check(Key(written[i - 1]) <= Key(written[i]), "sorted by upper-cased name");
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  Check(written == expected, "records written back");
  Check(OnlyTheRegister(), "no file left beside the register");
  return 0;
}
}  // namespace
