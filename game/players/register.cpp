// The player register: the table of players in memory and the player file
// it is read from and written back to, record for record.
#include "game/players/register.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/core/state.h"
#include "game/players/unsaved_changes.h"
#include "files/files.h"
#include "pc/program.h"

PlayerRecord PlayerTable[PlayerSlots + 1];
uint8_t PlayerCount = 0;
uint8_t CurrentPlayer = 0;
std::uint64_t PlayerFileTailBytes = 0;

namespace {
constexpr unsigned RecordBytes = sizeof(PlayerRecord);
constexpr size_t NameBytes = sizeof(PlayerRecord::Name);
// The code locations the run-time error reports name.
const char* const ReadWhere = "LoadPlayers";
const char* const SaveWhere = "SavePlayers";
// The file read at start-up is the file every save of the run writes.
std::string registerPath;
// Why a register that is there could not be read; no save of the run writes it.
std::string unreadable;

}  // namespace

void ResetPlayers() {
  std::fill(std::begin(PlayerTable), std::end(PlayerTable), PlayerRecord{});
  PlayerCount = 0;
  CurrentPlayer = 0;
  PlayerFileTailBytes = 0;
  registerPath.clear();
  unreadable.clear();
  ResetSharedSaves();
}

namespace {
// The sort key: the name with a..z upper-cased, every other byte unchanged.
std::string SortKey(const PlayerRecord& record) {
  std::string key = PlayerName(record);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

// Byte by byte as unsigned values; on a tie of the common part the shorter
// key is the smaller (std::string compares exactly so).
bool KeyAbove(const std::string& a, const std::string& b) { return a.compare(b) > 0; }

void ExchangeSlots(int a, int b) {
  const int scratch = PlayerCount + 1;
  PlayerTable[scratch] = PlayerTable[a];
  PlayerTable[a] = PlayerTable[b];
  PlayerTable[b] = PlayerTable[scratch];
  if (CurrentPlayer == a)
    CurrentPlayer = uint8_t(b);
  else if (CurrentPlayer == b)
    CurrentPlayer = uint8_t(a);
}
}  // namespace

bool SortsAfter(const PlayerRecord& a, const PlayerRecord& b) { return KeyAbove(SortKey(a), SortKey(b)); }

std::string PlayerName(const PlayerRecord& record) {
  return std::string(record.Name, std::min<size_t>(record.NameLength, NameBytes));
}

void ReadPlayerFile() {
  ForgetUnsavedChanges();  // the table is the file's again
  PlayerCount = 0;
  PlayerFileTailBytes = 0;
  unreadable.clear();
  // Resolved by the name it is written under; read as dorvex.dat, that is the same file.
  registerPath = ResolveFileName("DORVEX.dat");
  DosFile f;
  if (const int code = TryOpenRead(f, registerPath, RecordBytes, ReadWhere)) {
    if (code != 2) unreadable = f.path + ": " + f.reason;  // there, but not to be read
    return;
  }
  while (!AtEnd(f)) {
    if (PlayerCount == MaxPlayers) {
      PlayerFileTailBytes = BytesLeft(f);
      std::fprintf(stderr,
                   "%s holds more than %d players: the first %d are loaded; the other %llu bytes "
                   "are kept and written back after them unchanged\n",
                   registerPath.c_str(), MaxPlayers, MaxPlayers,
                   static_cast<unsigned long long>(PlayerFileTailBytes));
      break;
    }
    ++PlayerCount;
    ReadRecord(f, &PlayerTable[PlayerCount]);
  }
  Close(f);
}

void FindPlayer(const std::string& paddedName) {
  CurrentPlayer = uint8_t(PlayerCount + 1);
  for (int slot = 1; slot <= PlayerCount; ++slot) {
    if (PlayerName(PlayerTable[slot]) == paddedName) {
      CurrentPlayer = uint8_t(slot);
      return;
    }
  }
}

bool PlayerFound() { return CurrentPlayer >= 1 && CurrentPlayer <= PlayerCount; }

bool AddPlayer(const std::string& paddedName) {
  if (!AppendPlayer(paddedName)) return false;
  NoteAddedPlayer(paddedName);
  return true;
}

bool AppendPlayer(const std::string& paddedName) {
  if (PlayerCount >= MaxPlayers) return false;
  ++PlayerCount;
  PlayerRecord& r = PlayerTable[PlayerCount];
  const size_t length = std::min(paddedName.size(), NameBytes);
  r.NameLength = uint8_t(length);
  std::memset(r.Name, ' ', NameBytes);
  std::memcpy(r.Name, paddedName.data(), length);
  r.GamesPlayed = 0;
  r.Level = 4;
  r.HiScore = 0;
  CurrentPlayer = PlayerCount;
  return true;
}

void RecordGameResult() {
  ApplyGameResult(PlayerTable[CurrentPlayer], BoardSize, GameScore);
  NoteGameResult(CurrentPlayer, BoardSize, GameScore);
}

void ApplyGameResult(PlayerRecord& r, int16_t boardSize, int16_t gameScore) {
  if (r.Level < boardSize) {
    r.Level = boardSize;
    r.HiScore = 0;  // a best score counts only on the highest floor reached
  }
  if (r.HiScore < gameScore) r.HiScore = gameScore;
  r.GamesPlayed = int16_t(r.GamesPlayed + 1);
}

void SortPlayers() {
  SortTable();
  NoteSorted();
}

void SortTable() {
  for (int a = 1; a <= PlayerCount - 1; ++a)
    for (int b = a + 1; b <= PlayerCount; ++b)
      if (SortsAfter(PlayerTable[a], PlayerTable[b])) ExchangeSlots(a, b);
}

// Written beside the old file and put in its place only once complete: a save
// that fails (disk full, no right to write) leaves the previous register intact.
// What the table could not hold follows the players, copied from the old file.
// A register that could not be read is never written over: its players would
// be lost.
void WritePlayerFile() {
  if (registerPath.empty()) registerPath = ResolveFileName("DORVEX.dat");
  if (!unreadable.empty())
    RunError(5, SaveWhere, unreadable + "; it could not be read at start-up, so it is not written over");
  DosFile f;
  CreateReplacing(f, registerPath, RecordBytes, SaveWhere);
  for (int slot = 1; slot <= PlayerCount; ++slot) WriteRecord(f, &PlayerTable[slot]);
  if (PlayerFileTailBytes > 0) KeepRestOfOldFile(f);
  Close(f);
}
