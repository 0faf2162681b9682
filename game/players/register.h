// The player register: the player file and its 23-byte records.
#pragma once
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct PlayerRecord {
  uint8_t NameLength;  // 16 in every record the game writes
  char Name[16];       // padded with spaces
  int16_t GamesPlayed;
  int16_t Level;       // highest floor size reached (BoardSize), 4 for a new player
  int16_t HiScore;     // best GameScore at that Level
};
#pragma pack(pop)
static_assert(sizeof(PlayerRecord) == 23);

constexpr int PlayerSlots = 500;
constexpr int MaxPlayers = 255;  // PlayerCount is one byte

extern PlayerRecord PlayerTable[PlayerSlots + 1];  // slots 1..PlayerCount, then scratch
extern uint8_t PlayerCount;
extern uint8_t CurrentPlayer;
// How many bytes the player file held past its 255th record when it was read.
// Every save copies them from the file it replaces, after the players, so that
// nothing the table cannot hold is lost.
extern std::uint64_t PlayerFileTailBytes;

void LoadPlayers();     // start-up: graphics, seed, break key, colours, then the file
// The file part of LoadPlayers. No file is an empty register; a file that is
// there but cannot be read is one too, and then no save writes over it.
void ReadPlayerFile();
void FindPlayer(const std::string& paddedName);
// FindPlayer's verdict. Not found leaves CurrentPlayer at PlayerCount + 1, which
// in one byte wraps to 0 when the register is full.
bool PlayerFound();
bool AddPlayer(const std::string& paddedName);  // false when the register is full
void RecordGameResult();
void SortPlayers();
// Saves the table. Games sharing the directory take turns: under a lock the
// file is read again and what this game changed since it last read or wrote
// the file (a player added, a game's result, a sort) is done again on the
// players as they are there now; that table is written and becomes this
// game's. Without a lock to be had, the table is written as it is.
void SavePlayers();
void ResetPlayers();  // the register empty and no file read, as the program starts

// The steps of the procedures above without their note in the unsaved changes,
// for doing those changes again on the table read back from the file.
bool AppendPlayer(const std::string& paddedName);
void ApplyGameResult(PlayerRecord& record, int16_t boardSize, int16_t gameScore);
void SortTable();
void WritePlayerFile();  // the table as it is, over the file

// The name as shown, compared and sorted: at most 16 characters, even when the
// length byte of a record read from the file says more.
std::string PlayerName(const PlayerRecord& record);
// The order of the sort: a's upper-cased name after b's.
bool SortsAfter(const PlayerRecord& a, const PlayerRecord& b);
