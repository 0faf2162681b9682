// The start-up step that reads the register: graphics first, then the seed,
// the break key and a colour scheme drawn from that seed, then the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/graphics/idle.h"
#include "game/graphics/palette.h"
#include "pc/graph.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "game/players/register.h"

namespace fs = std::filesystem;

namespace {
using Colours = std::array<uint8_t, 48>;

Colours Dac() {
  Colours c;
  for (int i = 0; i < 16; ++i) GetDacRegister(DacMap[i], c[3 * i], c[3 * i + 1], c[3 * i + 2]);
  return c;
}

TEST(LoadPlayers, OpensTheGraphicsSeedsSwitchesBreakOffDrawsAColourSchemeAndReadsTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("dorvex_load_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::string record(1, '\x10');
  record += "Ann             ";
  record += std::string("\x02\x00\x05\x00\x07\x00", 6);
  std::ofstream("dorvex.dat", std::ios::binary) << record;

  constexpr uint32_t seed = 4242;
  SetSeedOverride(seed);
  CloseGraph();
  SetCheckBreak(true);
  RandSeed = 1;
  LoadPlayers();
  EXPECT_TRUE(GraphicsOpen());
  EXPECT_FALSE(CheckBreak());
  ASSERT_EQ(PlayerCount, 1);
  EXPECT_EQ(PlayerName(PlayerTable[1]), "Ann             ");
  EXPECT_EQ(int(PlayerTable[1].HiScore), 7);
  const uint32_t after = RandSeed;
  const Colours scheme = Dac();

  // The same seed whatever the generator held before: the scheme is drawn
  // after seeding, and the graphics start does not overwrite it.
  RandSeed = 99;
  LoadPlayers();
  EXPECT_EQ(RandSeed, after);
  EXPECT_EQ(Dac(), scheme);
  RandSeed = seed;
  InitGraph();
  ChangeColourScheme();
  EXPECT_EQ(RandSeed, after) << "nothing else draws";
  EXPECT_EQ(Dac(), scheme);

  fs::remove("dorvex.dat");
  LoadPlayers();
  EXPECT_EQ(PlayerCount, 0);
  fs::current_path(old);
  fs::remove_all(dir);
}
}  // namespace
