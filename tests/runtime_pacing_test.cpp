// limit_fps on the headless runtime's clock, which waiting only moves on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"

namespace {

constexpr int64_t MS = 1000;  // the clock counts microseconds

class PacingTest : public FreshRuntime {
 protected:
  void SetUp() override {
    FreshRuntime::SetUp();
    headless::set_clock_us(1000 * MS);
  }

  // Runs one frame: limit_fps, then `work` microseconds of update and draw. Returns the clock
  // when limit_fps returned.
  static int64_t frame(double rate, int64_t work = 0) {
    limit_fps(rate);
    const int64_t returned = headless::clock_us();
    headless::set_clock_us(returned + work);
    return returned;
  }
};

TEST_F(PacingTest, FirstCallStartsTheScheduleAtOnce) {
  EXPECT_EQ(frame(60), 1000 * MS);
  EXPECT_EQ(headless::waits(), 0);
}

TEST_F(PacingTest, SteadyLoopWaitsOnceAFrameToTheStartOfEachSlotOf1OverRate) {
  frame(60);
  for (int k = 1; k <= 120; ++k) {
    const int64_t returned = frame(60, (k % 5) * MS);  // a little work each frame
    const double slot_start = 1000 * MS + k * 1e6 / 60;
    EXPECT_EQ(returned, static_cast<int64_t>(std::ceil(slot_start))) << "frame " << k;
  }
  EXPECT_EQ(headless::waits(), 120);
}

TEST_F(PacingTest, ShortDelayIsMadeUpByTheFollowingFrames) {
  // Slots of 20 ms from 1000: the frame that should end at 1020 ends at 1052 (one slot plus 32 ms late).
  frame(50);
  headless::set_clock_us(1052 * MS);
  EXPECT_EQ(frame(50), 1052 * MS);  // late: returns at once, schedule at 1020
  EXPECT_EQ(frame(50), 1052 * MS);  // still behind (1040): returns at once
  EXPECT_EQ(frame(50), 1060 * MS);  // back on the schedule
  EXPECT_EQ(frame(50), 1080 * MS);
  EXPECT_EQ(headless::waits(), 2);
}

TEST_F(PacingTest, LongerStallStartsANewSchedule) {
  frame(50);
  headless::set_clock_us(1053 * MS);  // one slot plus 33 ms
  EXPECT_EQ(frame(50), 1053 * MS);
  EXPECT_EQ(frame(50), 1073 * MS);  // slots now count from 1053; the lost frames are not made up
  EXPECT_EQ(frame(50), 1093 * MS);
}

TEST_F(PacingTest, ANewRateKeepsTheSlotTimeAndWaitsOneSlotOfTheNewLength) {
  frame(60);
  headless::set_clock_us(1005 * MS);
  EXPECT_EQ(frame(10), 1100 * MS);  // slots of 100 ms from the slot time 1000, not a new first call
  EXPECT_EQ(frame(10), 1200 * MS);
  EXPECT_EQ(frame(50), 1220 * MS);
}

TEST_F(PacingTest, ResetStartsAgainLikeTheFirstCall) {
  frame(60);
  headless::set_clock_us(5000 * MS);
  rt::reset_frame_limiter();
  EXPECT_EQ(frame(60), 5000 * MS);
  EXPECT_EQ(frame(60), 5000 * MS + 16667);
}

TEST_F(PacingTest, DelayWaitsItsSecondsOnce) {
  delay(0.5);
  EXPECT_EQ(headless::clock_us(), 1500 * MS);
  delay(0);
  delay(-1);
  delay(std::nan(""));
  EXPECT_EQ(headless::waits(), 1);
}

}  // namespace
