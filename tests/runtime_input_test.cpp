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
  rt::key_press(32);
  rt::key_release(32);
  rt::key_press(97);
  EXPECT_TRUE(rt::take_typed_key());
  EXPECT_TRUE(rt::take_typed_key());
  EXPECT_FALSE(rt::take_typed_key());
  rt::key_press(27);
  key_clear();
  EXPECT_FALSE(rt::take_typed_key());
}

// A key event between two looks of the game: what each look sees, a frame handed over after each
// frame's looks (keys_looked_at). "x" is a look at the key; "P" a press, "R" a release, "|" a
// hand-over. Each look gives -1 (held) or 0.
struct KeyCase {
  const char* name;
  const char* script;
  std::vector<int> looks;
};

class KeyEvents : public FreshRuntime, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyEvents, APressIsSeenByTheNextLookAndAReleaseByTheLookAfterTheNextHandOver) {
  constexpr int CODE = KEY_ESC;
  std::vector<int> seen;
  for (const char step : std::string(GetParam().script)) {
    switch (step) {
      case 'P': rt::key_press(CODE); break;
      case 'R': rt::key_release(CODE); break;
      case '|': rt::keys_looked_at(); break;
      case 'x': seen.push_back(key_down(CODE)); break;
      default: break;
    }
  }
  EXPECT_EQ(seen, GetParam().looks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyEvents,
    ::testing::Values(
        KeyCase{"HeldKeyStaysHeldAndItsReleaseIsSeenAtOnce", "Px|x|xRx|x", {-1, -1, -1, 0, 0}},
        KeyCase{"TapBeforeTheLooksIsHeldForTheirFrame", "PRxx|x|x", {-1, -1, 0, 0}},
        KeyCase{"TapAfterTheLooksIsHeldForTheNextFrame", "xPR|xx|x", {0, -1, -1, 0}},
        KeyCase{"TapNoFrameLooksAtIsForgottenAfterTwoHandOvers", "PR||x", {0}},
        KeyCase{"SecondTapInTheSameFrameChangesNothing", "PRPRx|x", {-1, 0}},
        KeyCase{"PressAgainWhileTheLatchRunsIsSeenAgain", "PRx|PRx|x", {-1, -1, 0}},
        KeyCase{"PressFirstSeenAfterAHandOverHoldsForThatFrame", "P|xRx|x", {-1, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, ScriptedKeysAndReleasingAllLatchNothing) {
  rt::key_set(KEY_SPACE, true);
  rt::key_set(KEY_SPACE, false);
  EXPECT_EQ(key_down(KEY_SPACE), 0);  // a script's state is exact
  rt::key_press(KEY_UP);
  rt::key_release(KEY_UP);
  rt::key_release_all();  // focus lost, or a new run
  EXPECT_EQ(key_down(KEY_UP), 0);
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
