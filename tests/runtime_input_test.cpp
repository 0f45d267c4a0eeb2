// Held keys, the time of day in timer steps, and the random generator.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"

namespace {

using InputTest = FreshRuntime;

TEST_F(InputTest, HeldKeysReadMinusOneByCodeUntilReleased) {
  const std::vector<int> game_keys = {27, 32, 97, 122, 18432, 19200, 19712, 20480};
  for (int code : game_keys) EXPECT_EQ(key_down(code), 0) << code;
  headless::hold_keys(game_keys);
  for (int code : game_keys) EXPECT_EQ(key_down(code), -1) << code;
  EXPECT_EQ(key_down(65), 0);  // 'A' is another code than 'a'
  EXPECT_EQ(key_down(-1), 0);
  EXPECT_EQ(key_down(1 << 20), 0);
  key_clear();
  EXPECT_EQ(key_down(32), -1);  // emptying the typed buffer releases nothing
  headless::hold_keys({65});
  EXPECT_EQ(key_down(65), -1);
  EXPECT_EQ(key_down(97), 0);
  EXPECT_EQ(key_down(32), 0);
}

TEST_F(InputTest, KeyClearForgetsTypedKeys) {
  rt::key_set(32, true);
  rt::key_set(32, false);
  rt::key_set(97, true);
  EXPECT_TRUE(rt::take_typed_key());
  EXPECT_TRUE(rt::take_typed_key());
  EXPECT_FALSE(rt::take_typed_key());
  rt::key_set(27, true);
  key_clear();
  EXPECT_FALSE(rt::take_typed_key());
}

TEST_F(InputTest, TimerCountsWholeStepsOf1Over18Point2Seconds) {
  EXPECT_EQ(rt::timer_from_seconds(0), 0.0f);
  EXPECT_EQ(rt::timer_from_seconds(0.05), 0.0f);                  // less than one step
  EXPECT_EQ(rt::timer_from_seconds(0.055), static_cast<float>(1 / 18.2));
  EXPECT_EQ(rt::timer_from_seconds(1), static_cast<float>(18 / 18.2));
  EXPECT_EQ(rt::timer_from_seconds(43200), 43200.0f);             // noon is a whole step
  EXPECT_EQ(rt::timer_from_seconds(86399.99), static_cast<float>(1572479 / 18.2));
  headless::set_time_of_day(10);
  EXPECT_EQ(timer(), static_cast<float>(182 / 18.2));
}

// The values below follow from the generator's rule worked through by hand:
// state' = (state x 16598013 + 12820163) mod 2^24, result state' / 2^24.
TEST_F(InputTest, RndStartsFromState327680) {
  EXPECT_EQ(rnd(), 11837123 / 16777216.0f);  // 0.7055475
  EXPECT_EQ(rnd(), 8949370 / 16777216.0f);   // 0.5334240
  EXPECT_EQ(rnd(), 9722709 / 16777216.0f);   // 0.5795186
}

TEST_F(InputTest, RandomizeReplacesBits8To23WithTheFoldedUpperHalfOfTheSeed) {
  struct Case {
    double seed;
    uint32_t first, second;  // the next two states
  };
  // 0.0: upper half 0, state 0. 1.0: 0x3FF00000 folds to 0x3FF0, state 0x3FF000.
  // 42.0: 0x40450000 folds to 0x4045 ^ 0x0000... = 0x4045, state 0x404500.
  // -1.0: 0xBFF00000 folds to 0xBFF0. 12345.5: 0x40C81CC0 folds to 0x1CC0 ^ 0x40C8 = 0x5C08.
  for (const Case c : {Case{0.0, 12820163, 6000250}, Case{1.0, 12832451, 1769082},
                       Case{42.0, 5689283, 10877818}, Case{-1.0, 4443843, 10157690},
                       Case{12345.5, 13600451, 14145146}}) {
    rt::reset_random();
    randomize(c.seed);
    EXPECT_EQ(rnd(), c.first / 16777216.0f) << c.seed;
    EXPECT_EQ(rnd(), c.second / 16777216.0f) << c.seed;
  }
}

TEST_F(InputTest, RandomizeKeepsTheLowByteOfTheState) {
  rnd();  // state 11837123 = 0xB49EC3
  randomize(1.0);  // 0x3FF0C3
  EXPECT_EQ(rnd(), 11442298 / 16777216.0f);
}

}  // namespace
