// The course: every rule of a well-formed file, a ship-sized way through every stage, and
// enough fuel tanks to fly the whole loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "asset_files.h"
#include "course_rules.h"

namespace asset_test {
namespace {

// ---- The validator itself, on small courses with one fault each ----

std::vector<uint8_t> record(uint8_t floor_row = 20, uint8_t object_row = 0, uint8_t object_type = 0) {
  return {0, 0, floor_row, 22, object_row, object_type};
}

// One record per stage: records at 1, 8, 15, 22, 29, 36, the final byte at 42.
std::vector<uint8_t> tiny_course(std::vector<std::vector<uint8_t>> stages = {}) {
  if (stages.empty()) stages.assign(6, record());
  std::vector<uint8_t> bytes;
  for (size_t s = 0; s < stages.size(); ++s) {
    if (s > 0) bytes.push_back(255);
    bytes.insert(bytes.end(), stages[s].begin(), stages[s].end());
  }
  bytes.push_back(0);
  return bytes;
}

TEST(CourseValidator, AcceptsOneRecordPerStage) {
  ParsedCourse parsed;
  EXPECT_TRUE(course_faults(tiny_course(), parsed).empty());
  EXPECT_EQ(parsed.stage_start, (std::vector<int>{1, 8, 15, 22, 29, 36}));
}

TEST(CourseValidator, FindsEachBrokenRule) {
  const std::vector<uint8_t> good = record();
  auto with = [&](int stage, std::vector<uint8_t> rec) {
    std::vector<std::vector<uint8_t>> stages(6, good);
    stages[stage] = std::move(rec);
    return tiny_course(stages);
  };
  std::vector<uint8_t> no_final = tiny_course();
  no_final.pop_back();
  std::vector<uint8_t> after_base = tiny_course();
  after_base.insert(after_base.end() - 1, 255);
  after_base.insert(after_base.end() - 1, good.begin(), good.end());
  std::vector<uint8_t> empty_stage = with(2, {});
  std::vector<uint8_t> four_separators = tiny_course({good, good, good, good, good});
  std::vector<uint8_t> long_record = good;
  long_record.push_back(0);
  std::vector<uint8_t> long_base;  // 2750 base records: 2 x L - start of stage 5 + 150 > 32767
  for (int i = 0; i < 2750; ++i) long_base.insert(long_base.end(), good.begin(), good.end());

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* fault;
  } cases[] = {
      {"no final byte", no_final, "final byte"},
      {"separator after the base stage", after_base, "follows the base stage"},
      {"empty stage", empty_stage, "empty"},
      {"four separators", four_separators, "five separators"},
      {"a record of seven bytes", with(1, long_record), "cut short"},
      {"first object row 8", with(0, record(20, 8, 1)), "object row is 8"},
      {"floor row 25", with(3, record(25)), "floor row"},
      {"ceiling code 30", with(3, {5, 60, 20, 22, 0, 0}), "ceiling edge code"},
      {"floor code 30", with(3, {0, 0, 20, 60, 0, 0}), "floor edge code"},
      {"object type 0 with a row", with(4, record(20, 12, 0)), "object"},
      {"object type 3", with(4, record(20, 12, 3)), "object"},
      {"positions past 16 bits", with(5, long_base), "16-bit"},
  };
  for (const auto& c : cases) {
    ParsedCourse parsed;
    const auto faults = course_faults(c.bytes, parsed);
    const bool found = std::any_of(faults.begin(), faults.end(),
                                   [&](const std::string& f) { return f.find(c.fault) != std::string::npos; });
    EXPECT_TRUE(found) << c.what;
  }
}

// ---- The generated course ----

class GeneratedCourse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = read_bytes(kAssets + "game-data.bin");
    faults_ = course_faults(bytes_, course_);
  }
  static std::vector<uint8_t> bytes_;
  static std::vector<std::string> faults_;
  static ParsedCourse course_;
};
std::vector<uint8_t> GeneratedCourse::bytes_;
std::vector<std::string> GeneratedCourse::faults_;
ParsedCourse GeneratedCourse::course_;

TEST_F(GeneratedCourse, KeepsEveryRule) {
  EXPECT_TRUE(faults_.empty()) << faults_.front();
  ASSERT_EQ(course_.stages.size(), 6u);
  for (const auto& stage : course_.stages) EXPECT_FALSE(stage.empty());
}

TEST_F(GeneratedCourse, EndsAtTheBase) {
  ASSERT_EQ(course_.stages.size(), 6u);
  for (size_t s = 0; s < 6; ++s) {
    const auto& st = course_.stages[s];
    const long bases = std::count_if(st.begin(), st.end(), [](const Column& c) { return c.object_row && c.object_type == kBase; });
    EXPECT_EQ(bases, s == 5 ? 1 : 0) << "stage " << s;
  }
}

// The ship's terrain box is 24 x 16 field pixels, 8 pixels in from its left edge; it moves one
// pixel a frame up or down while the ground scrolls one pixel a frame. Tracks every height the
// ship can be at, frame by frame, through a stage after its 28 level start columns, holding
// still at the left edge (x 8), and how much room that leaves at the tightest frame.
struct Passage {
  bool through = true;
  int blocked_column = -1;  // where the ship's front meets the wall when not through
  int narrowest = 1 << 30;  // fewest heights the ship can be at in any frame
};

Passage fly_through(const std::vector<Column>& stage) {
  std::vector<Column> ground(28, Column{0, 0, 20, 11, 0, 0});
  ground.insert(ground.end(), stage.begin(), stage.end());
  constexpr int kBoxLeft = 16, kBoxWidth = 24, kBoxHeight = 16, kLowest = 184;
  auto clear = [&](int scrolled, int y) {
    const int c1 = (scrolled + kBoxLeft) / 8, c2 = (scrolled + kBoxLeft + kBoxWidth - 1) / 8;
    for (int c = c1; c <= c2; ++c)
      if (y / 8 < ground[c].ceiling_rows || (y + kBoxHeight - 1) / 8 > ground[c].floor_row) return false;
    return true;
  };
  // From its start height the ship reaches any height over the level start columns before the
  // stage's first column arrives, so the search starts from every height.
  Passage passage;
  std::vector<bool> reach(kLowest + 1, true);
  const int last = 8 * int(ground.size()) - kBoxLeft - kBoxWidth;
  for (int t = 1; t <= last; ++t) {
    std::vector<bool> next(kLowest + 1, false);
    int room = 0;
    for (int y = 0; y <= kLowest; ++y) {
      const bool from = reach[y] || (y > 0 && reach[y - 1]) || (y < kLowest && reach[y + 1]);
      next[y] = from && clear(t, y);
      room += next[y];
    }
    passage.narrowest = std::min(passage.narrowest, room);
    if (room == 0) {
      passage.through = false;
      passage.blocked_column = (t + kBoxLeft + kBoxWidth - 1) / 8 - 28;
      return passage;
    }
    reach.swap(next);
  }
  return passage;
}

TEST(ShipPassage, AWallOrASlitStopsTheShip) {
  std::vector<Column> stage(60, Column{0, 0, 20, 11, 0, 0});
  EXPECT_TRUE(fly_through(stage).through);
  stage[30] = Column{0, 0, 0, 11, 0, 0};  // ground up to the top
  EXPECT_FALSE(fly_through(stage).through);
  EXPECT_NEAR(fly_through(stage).blocked_column, 30, 1);
  stage[30] = Column{10, 64, 10, 11, 0, 0};  // one row between ceiling and floor
  EXPECT_FALSE(fly_through(stage).through);
  stage[30] = Column{5, 64, 6, 11, 0, 0};  // two rows, the ship's height: a single height fits
  const Passage slit = fly_through(stage);
  EXPECT_TRUE(slit.through);
  EXPECT_EQ(slit.narrowest, 1);
  stage[29] = stage[31] = Column{18, 64, 20, 11, 0, 0};  // reached only by a sudden climb
  EXPECT_FALSE(fly_through(stage).through);
}

// Every stage can be flown, and even at its tightest the ship has a ship's height of room.
TEST_F(GeneratedCourse, EveryStageHasAWayThroughForTheShip) {
  for (size_t s = 0; s < course_.stages.size(); ++s) {
    const Passage p = fly_through(course_.stages[s]);
    EXPECT_TRUE(p.through) << "stage " << s << " blocked near column " << p.blocked_column;
    EXPECT_GE(p.narrowest, 16) << "stage " << s;
  }
}

// A stage (re)starts behind 28 level columns at row 20 under open sky, and flows on into the
// next stage: its first and last columns match them, so no step appears at a stage's seams.
TEST_F(GeneratedCourse, StagesBeginAndEndLikeTheStartColumns) {
  for (size_t s = 0; s < course_.stages.size(); ++s) {
    ASSERT_FALSE(course_.stages[s].empty());
    for (const Column* c : {&course_.stages[s].front(), &course_.stages[s].back()}) {
      EXPECT_EQ(c->floor_row, 20) << "stage " << s;
      EXPECT_EQ(c->ceiling_code, 0) << "stage " << s;
    }
  }
}

// Where there is a ceiling, at least three clear tile rows lie between its edge and the
// floor's edge: the ship is two rows high.
TEST_F(GeneratedCourse, PassagesAreNeverNarrowerThanThreeRows) {
  for (size_t s = 0; s < course_.stages.size(); ++s)
    for (size_t c = 0; c < course_.stages[s].size(); ++c) {
      const Column& col = course_.stages[s][c];
      if (col.ceiling_code != 0) {
        EXPECT_GE(col.floor_row - col.ceiling_rows - 1, 3) << "stage " << s << " column " << c;
      }
    }
}

// Flying the whole loop once and the base stage twice more, at the first loop's burn (one
// unit per 20 frames, 8 frames a column) and taking every fuel tank as the ship reaches it,
// the tank never runs dry. A stage restart refills the tank, so this covers restarts too.
TEST_F(GeneratedCourse, FuelTanksKeepACarefulPlayerFlying) {
  constexpr double kFull = 112, kBurnPerColumn = 8.0 / 20, kTank = 15;
  constexpr int kStartColumns = 26;  // from the ship to where a stage's first column enters
  std::vector<const std::vector<Column>*> route;
  for (const auto& stage : course_.stages) route.push_back(&stage);
  route.push_back(&course_.stages.back());
  route.push_back(&course_.stages.back());

  double fuel = kFull, lowest = kFull;
  int since_tank = kStartColumns, longest_gap = 0;
  for (const auto* stage : route)
    for (const Column& c : *stage) {
      fuel -= kBurnPerColumn;
      ++since_tank;
      lowest = std::min(lowest, fuel);
      if (c.object_row && c.object_type == kFuelTank) {
        fuel = std::min(kFull, fuel + kTank);
        longest_gap = std::max(longest_gap, since_tank);
        since_tank = 0;
      }
    }
  EXPECT_GT(lowest, 20) << "the fuel warning would sound with every tank taken";
  EXPECT_LE(longest_gap * kBurnPerColumn, kFull / 2) << "tanks too far apart";
  std::cout << "fuel: longest gap between tanks " << longest_gap << " columns = " << 8 * longest_gap
            << " frames of flight; lowest fuel " << lowest << " units\n";
}

}  // namespace
}  // namespace asset_test
