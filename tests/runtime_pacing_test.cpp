// limit_fps on a fake millisecond clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"

namespace {

int64_t fake_now = 0;
std::vector<int> sleeps;

int64_t now_ms() { return fake_now; }
void sleep_ms(int ms) {
  sleeps.push_back(ms);
  fake_now += ms;
}

class PacingTest : public FreshRuntime {
 protected:
  void SetUp() override {
    FreshRuntime::SetUp();
    fake_now = 1000;
    sleeps.clear();
    rt::set_frame_clock(rt::FrameClock{now_ms, sleep_ms});
  }

  // Runs one frame: limit_fps, then `work` milliseconds of update and draw. Returns when limit_fps returned.
  static int64_t frame(double rate, int work = 0) {
    limit_fps(rate);
    const int64_t returned = fake_now;
    fake_now += work;
    return returned;
  }
};

TEST_F(PacingTest, FirstCallStartsTheScheduleAtOnce) {
  EXPECT_EQ(frame(60), 1000);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(PacingTest, SteadyLoopKeepsToSlotsOf1000OverRateWithShortSleeps) {
  frame(60);
  for (int k = 1; k <= 120; ++k) {
    const int64_t returned = frame(60, k % 5);  // a little work each frame
    const double slot_start = 1000 + k * 1000.0 / 60;
    EXPECT_GE(returned, slot_start) << "frame " << k;
    EXPECT_LT(returned, slot_start + 1) << "frame " << k;  // sleeps of whole ms land in the slot's first ms
  }
  for (int ms : sleeps) {
    EXPECT_GE(ms, 1);
    EXPECT_LE(ms, 9);
  }
}

TEST_F(PacingTest, SleepsTheWholeMillisecondsMissingAtMost9AtATime) {
  frame(50);  // slots of 20 ms from 1000
  fake_now = 1003;
  frame(50);
  EXPECT_EQ(sleeps, (std::vector<int>{9, 8}));  // 17 ms missing
  EXPECT_EQ(fake_now, 1020);
}

TEST_F(PacingTest, ShortDelayIsMadeUpByTheFollowingFrames) {
  // Slots of 20 ms from 1000: the frame that should end at 1020 ends at 1052 (one slot plus 32 ms late).
  frame(50);
  fake_now = 1052;
  EXPECT_EQ(frame(50), 1052);  // late: returns at once, schedule at 1020
  EXPECT_EQ(frame(50), 1052);  // still behind (1040): returns at once
  EXPECT_EQ(frame(50), 1060);  // back on the schedule
  EXPECT_EQ(frame(50), 1080);
}

TEST_F(PacingTest, LongerStallStartsANewSchedule) {
  frame(50);
  fake_now = 1053;  // one slot plus 33 ms
  EXPECT_EQ(frame(50), 1053);
  EXPECT_EQ(frame(50), 1073);  // slots now count from 1053; the lost frames are not made up
  EXPECT_EQ(frame(50), 1093);
}

TEST_F(PacingTest, ANewRateKeepsTheSlotTimeAndWaitsOneSlotOfTheNewLength) {
  frame(60);
  fake_now = 1005;
  EXPECT_EQ(frame(10), 1100);  // slots of 100 ms from the slot time 1000, not a new first call
  EXPECT_EQ(frame(10), 1200);
  EXPECT_EQ(frame(50), 1220);
}

TEST_F(PacingTest, ResetStartsAgainLikeTheFirstCall) {
  frame(60);
  fake_now = 5000;
  rt::reset_frame_limiter();
  EXPECT_EQ(frame(60), 5000);
  EXPECT_EQ(frame(60), 5017);
}

}  // namespace
