// Linked into every test program: each test starts on the machine, the files,
// the replay and the game as a fresh process has them, whatever the tests
// before it left, so a program passes run whole as it does one test at a time.
#include <gtest/gtest.h>

#include "hosts/common/run_host.h"

namespace {
class FreshRooms : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { ResetRooms(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRooms);
  return true;
}();
}  // namespace
