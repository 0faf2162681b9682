// The parsed items of a key script, compared with the ones a test expects.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay/key_script.h"

struct WantItem { ScriptItem::Kind kind; uint8_t ch, scan; uint64_t value; };

inline void ExpectItems(const KeyScript& s, const std::vector<WantItem>& want) {
  ASSERT_EQ(s.items.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.items[i].kind, want[i].kind) << i;
    EXPECT_EQ(s.items[i].ch, want[i].ch) << i;
    EXPECT_EQ(s.items[i].scan, want[i].scan) << i;
    EXPECT_EQ(s.items[i].Value(), want[i].value) << i;
  }
}
