// A directory of a test's own under the system's temporary directory, named for
// the process and the running test, made empty at the start and removed at the
// end. Enter() makes it the current directory until then, since the game reads
// and writes its files in the current directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/program_end.h"

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& kind) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's name holds a slash ("Case/param"): one directory, not two.
    std::string name = test ? test->name() : "suite";
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::temp_directory_path() / ("dorvex_" + kind + "_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  void Enter() {
    if (!entered_) previous_ = std::filesystem::current_path();
    entered_ = true;
    std::filesystem::current_path(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_, previous_;
  bool entered_ = false;
};

// The console writes to standard output; death tests read standard error.
#define REPORTED(call) \
  {                    \
    dup2(2, 1);        \
    EXITS_AS_PROGRAM(call); \
  }
