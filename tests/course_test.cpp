// The course: stage starts, reading records across stages, the endless base stage, spawning from
// records and by the flyer rules, and what bad course data does with the error report answered.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/course_world.h"

using course_world::make_course;
using course_world::Record;
using course_world::Stage;

namespace {

// A record told apart by its ceiling rows (ceiling code 0, so nothing is drawn for them).
Record tagged(int id) {
  Record r;
  r.ceiling_rows = id;
  return r;
}

Record with_object(int row, int type) {
  Record r;
  r.object_row = row;
  r.object_type = type;
  return r;
}

class CourseTest : public ::testing::Test {
 protected:
  void SetUp() override { course_world::set_up(); }

  void load(const std::vector<Stage>& stages) {
    level_data = make_course(stages);
    find_stage_starts();
  }

  void place(int stage, int level_pos) {
    game.stage = static_cast<int16_t>(stage);
    game.level_pos = static_cast<int16_t>(level_pos);
  }

  // Reads one column and says which record it was (its ceiling rows).
  int read_column() {
    read_next_column();
    return columns[28].ceiling_rows;
  }

  const std::vector<int>& errors() { return headless::error_log(); }
};

TEST_F(CourseTest, OneRecordPerStageReadsEachStageThenRepeatsTheBaseForEver) {
  load({{tagged(1)}, {tagged(2)}, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(6)}});
  ASSERT_EQ(level_data.size(), 42u);
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(stage_start[s], 1 + 7 * s) << "stage " << s;
  EXPECT_EQ(stage_start[6], 0);

  struct Step {
    int record, stage, level_pos_after;
  };
  // Records at positions 1, 8, 15, 22, 29 and 36; then 36 again while level_pos runs on past L.
  const Step steps[] = {{1, 0, 7},  {2, 1, 14}, {3, 2, 21}, {4, 3, 28}, {5, 4, 35},
                        {6, 5, 42}, {6, 5, 48}, {6, 5, 54}, {6, 5, 60}, {6, 5, 66}};
  place(0, 1);
  for (const Step& step : steps) {
    EXPECT_EQ(read_column(), step.record);
    EXPECT_EQ(game.stage, step.stage);
    EXPECT_EQ(game.level_pos, step.level_pos_after);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(CourseTest, BaseStageOfSeveralRecordsStartsOverAfterItsLast) {
  load({{tagged(1)}, {tagged(2)}, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(10), tagged(11), tagged(12)}});
  place(5, stage_start[5]);
  std::vector<int> read;
  for (int i = 0; i < 7; ++i) read.push_back(read_column());
  EXPECT_EQ(read, (std::vector<int>{10, 11, 12, 10, 11, 12, 10}));
  EXPECT_EQ(game.stage, 5);
  EXPECT_EQ(game.level_pos, stage_start[5] + 7 * 6);
}

TEST_F(CourseTest, SeparatorIsCrossedInTheSameCallAsTheNextStagesFirstRecord) {
  Stage long_stage(28, tagged(2));  // long enough for a UFO at its column 0
  load({{tagged(1)}, long_stage, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(6)}});

  // Into stage 1: the UFO of its column 0 comes with its first record.
  place(0, 1);
  read_column();
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(read_column(), 2);
  EXPECT_EQ(game.stage, 1);
  EXPECT_EQ(game.level_pos, stage_start[1] + 6);
  ASSERT_EQ(enemy_count, 1);
  EXPECT_EQ(enemies[0].obj.sprite, KIND_UFO);

  // Into stage 3: the column already gets stage 3's fill tile.
  place(2, stage_start[2]);
  game.column_parity = 1;
  read_column();
  EXPECT_EQ(course_world::tile_in_row(28, 21), 14);
  EXPECT_EQ(read_column(), 4);
  EXPECT_EQ(game.stage, 3);
  EXPECT_EQ(course_world::tile_in_row(28, 21), 19);

  // From the separator between stages 3 and 4 straight to stage 4's first record.
  EXPECT_EQ(game.level_pos, stage_start[4] - 1);
  EXPECT_EQ(read_column(), 5);
  EXPECT_EQ(game.level_pos, stage_start[4] + 6);
}

TEST_F(CourseTest, SkipRuleDropsObjectRowEightAfterAnotherEight) {
  load({
      {with_object(0, 0), with_object(8, 1), with_object(8, 1), with_object(8, 1), with_object(7, 1),
       with_object(8, 1), with_object(3, 8)},
      {with_object(8, 1), with_object(4, 1)},  // after a last record of type 8
      {with_object(8, 1)},                     // after a last record of type 1
      {with_object(0, 0)},
      {with_object(1, 8)},
      {with_object(8, 2), with_object(6, 1)},  // the base's first record follows stage 4's type 8
  });
  // Stage by stage, then the base stage twice more.
  const std::vector<bool> expected = {false, true,  false, false, true, true,  true, false, true,
                                      true,  false, true,  false, true, false, true, false, true};
  place(0, 1);
  std::vector<bool> spawned;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int before = enemy_count;
    read_next_column();
    spawned.push_back(enemy_count > before);
  }
  EXPECT_EQ(spawned, expected);
  EXPECT_TRUE(errors().empty());
}

TEST_F(CourseTest, ObjectTypeGivesTheKindByItsBitNumber) {
  const std::map<int, int> kinds = {{1, 0}, {2, 1},  {3, 2},  {4, 2},  {5, 2},  {6, 3},  {7, 3}, {8, 3},
                                    {9, 3}, {10, 3}, {11, 3}, {12, 4}, {13, 4}, {14, 4}, {15, 4}};
  for (const auto& [type, kind] : kinds) {
    enemy_count = 0;
    spawn_from_record(5, type);
    ASSERT_EQ(enemy_count, 1) << "type " << type;
    EXPECT_EQ(enemies[0].obj.sprite, kind) << "type " << type;
  }
  for (const auto& [row, type] : std::vector<std::pair<int, int>>{{0, 1}, {0, 0}, {3, 16}, {3, 255}}) {
    enemy_count = 0;
    spawn_from_record(row, type);
    EXPECT_EQ(enemy_count, 0) << "row " << row << " type " << type;
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(CourseTest, SpawnedEnemyStandsAtTheRightEdgeOnItsRow) {
  enemies[2].launched = -1;
  enemies[2].obj.frame = 3;
  enemies[2].obj.age = 40;
  enemy_count = 2;
  spawn_enemy(11, KIND_FUEL_TANK);
  ASSERT_EQ(enemy_count, 3);
  const Enemy& e = enemies[2];
  EXPECT_EQ(e.obj.sprite, KIND_FUEL_TANK);
  EXPECT_EQ(e.obj.pos.x, 224);
  EXPECT_EQ(e.obj.pos.y, 88);
  EXPECT_EQ(e.obj.frame, 0);
  EXPECT_EQ(e.obj.age, 0);
  EXPECT_EQ(e.launched, 0);
}

TEST_F(CourseTest, FullEnemyListLosesSpawnsButFireballsStillDrawRandomNumbers) {
  const float first = rnd();
  const float second = rnd();
  course_world::set_up();  // the generator starts over

  load({{with_object(4, 2)}, {tagged(2)}, Stage(40, tagged(3)), {tagged(4)}, {tagged(5)}, {tagged(6)}});
  enemy_count = 65;
  enemies[64].obj.sprite = KIND_BASE;
  place(0, 1);
  read_next_column();
  place(2, stage_start[2]);
  spawn_flyers();
  EXPECT_EQ(enemy_count, 65);
  EXPECT_EQ(enemies[64].obj.sprite, KIND_BASE);
  EXPECT_NE(first, second);
  EXPECT_EQ(rnd(), second);
}

// Flyer columns of stages 1 and 2 by their length: none in a stage's last 27 columns.
TEST_F(CourseTest, FlyersComeOnlyUntilTwentySevenColumnsBeforeTheStageEnds) {
  struct Case {
    int stage, length;
    std::vector<int> flyer_columns;
  };
  const Case cases[] = {
      {1, 40, {0, 10}}, {1, 28, {0}}, {1, 27, {}}, {2, 40, {0, 2, 4, 6, 8, 10, 12}}, {2, 28, {0}}, {2, 27, {}},
  };
  for (const Case& c : cases) {
    std::vector<Stage> stages(6, Stage{tagged(1)});
    stages[c.stage] = Stage(c.length, tagged(2));
    load(stages);
    std::vector<int> columns_with_flyers;
    for (int k = 0; k < c.length; ++k) {
      enemy_count = 0;
      place(c.stage, stage_start[c.stage] + 6 * k);
      spawn_flyers();
      if (enemy_count == 0) continue;
      columns_with_flyers.push_back(k);
      const GameObject& flyer = enemies[0].obj;
      if (c.stage == 1) {
        EXPECT_EQ(flyer.sprite, KIND_UFO);
        EXPECT_EQ(flyer.pos.y, 0);
      } else {
        EXPECT_EQ(flyer.sprite, KIND_FIREBALL);
      }
      EXPECT_EQ(flyer.pos.x, 224);
    }
    EXPECT_EQ(columns_with_flyers, c.flyer_columns) << "stage " << c.stage << " of " << c.length;
  }
  // The other stages have no flyers.
  for (int stage : {0, 3, 4, 5}) {
    enemy_count = 0;
    place(stage, stage_start[stage]);
    spawn_flyers();
    EXPECT_EQ(enemy_count, 0) << "stage " << stage;
  }
}

// Rows 14 x rnd + 1, rounded: rows 1 and 15 cover half a unit each, so they come half as often.
TEST_F(CourseTest, FireballRowsFollowTheRandomNumbersRoundedToNearest) {
  constexpr int FIREBALLS = 14000;
  std::vector<int> expected_rows;
  for (int i = 0; i < FIREBALLS; ++i) expected_rows.push_back(round_even(14.0f * rnd() + 1.0f));
  course_world::set_up();  // the generator starts over

  std::vector<Stage> stages(6, Stage{tagged(1)});
  stages[2] = Stage(40, tagged(2));
  load(stages);
  std::map<int, int> counts;
  for (int i = 0; i < FIREBALLS; ++i) {
    enemy_count = 0;
    place(2, stage_start[2] + 6);  // an odd column: no fireball and no random number
    spawn_flyers();
    ASSERT_EQ(enemy_count, 0);
    place(2, stage_start[2]);
    spawn_flyers();
    ASSERT_EQ(enemy_count, 1);
    ASSERT_EQ(enemies[0].obj.pos.y, 8 * expected_rows[i]) << "fireball " << i;
    counts[enemies[0].obj.pos.y / 8] += 1;
  }
  ASSERT_EQ(counts.begin()->first, 1);
  ASSERT_EQ(counts.rbegin()->first, 15);
  for (int row = 2; row <= 14; ++row) EXPECT_NEAR(counts[row], FIREBALLS / 14, 120) << "row " << row;
  for (int row : {1, 15}) EXPECT_NEAR(counts[row], FIREBALLS / 28, 80) << "row " << row;
}

TEST_F(CourseTest, ObjectTypeZeroWithARowIsAnErrorAndSpawnsNothing) {
  load({{tagged(1), with_object(5, 0), with_object(5, 2)}, {tagged(2)}, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(6)}});
  place(0, 7);
  read_next_column();
  EXPECT_EQ(errors(), std::vector<int>{5});
  EXPECT_EQ(enemy_count, 0);
  read_next_column();
  EXPECT_EQ(errors(), std::vector<int>{5});
  EXPECT_EQ(enemy_count, 1);
}

TEST_F(CourseTest, ObjectRowEightInTheFirstRecordIsAnErrorAtEveryStartOfStageZero) {
  load({{with_object(8, 1), with_object(8, 2)}, {tagged(2)}, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(6)}});
  for (int start = 1; start <= 2; ++start) {
    enemy_count = 0;
    place(0, 1);
    read_next_column();
    EXPECT_EQ(errors(), std::vector<int>(start, 5));
    EXPECT_EQ(enemy_count, 0);
  }
  // The second record looks back at the first one's row 8 within the data.
  read_next_column();
  EXPECT_EQ(errors().size(), 2u);
  EXPECT_EQ(enemy_count, 0);
}

TEST_F(CourseTest, EmptyCourseReportsEachMissingSeparatorAndReadsZeroInPlay) {
  level_data.clear();
  find_stage_starts();
  EXPECT_EQ(errors(), std::vector<int>(5, 5));
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(stage_start[s], 1 + 7 * s) << "stage " << s;

  headless::clear_error_log();
  columns[28].ceiling_rows = 9;
  columns[28].floor_row = 9;
  place(0, 1);
  read_next_column();
  EXPECT_EQ(errors(), std::vector<int>(6, 5));  // the six bytes of the record
  EXPECT_EQ(columns[28].ceiling_rows, 0);
  EXPECT_EQ(columns[28].floor_row, 0);
  EXPECT_EQ(game.level_pos, 7);
  EXPECT_EQ(enemy_count, 0);
}

TEST_F(CourseTest, AnsweringNoToTheStageScanEndsTheProgram) {
  headless::answer_errors(false);
  level_data.clear();
  EXPECT_THROW(find_stage_starts(), headless::ProgramEnded);
  EXPECT_EQ(errors(), std::vector<int>{5});
}

TEST_F(CourseTest, ShortCourseReportsOnlyTheMissingSeparatorsAndRepeatsItsLastStage) {
  load({{tagged(1), tagged(2)}, {tagged(3)}});
  EXPECT_EQ(errors(), std::vector<int>(4, 5));
  const int expected_starts[] = {1, 14, 27, 34, 41, 48};
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(stage_start[s], expected_starts[s]) << "stage " << s;

  headless::clear_error_log();
  place(0, 1);
  std::vector<int> read;
  for (int i = 0; i < 5; ++i) read.push_back(read_column());
  EXPECT_EQ(read, (std::vector<int>{1, 2, 3, 3, 3}));
  EXPECT_EQ(game.stage, 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(CourseTest, ReadsPastTheEndOfTheDataReportAndReadAsZero) {
  // One whole record, then a record cut off after four bytes (the last being the final byte).
  level_data = make_course({{tagged(1)}});
  level_data.back() = 3;
  level_data += std::string{char(2 * 5), char(17), char(2 * 11)};
  ASSERT_EQ(level_data.size(), 10u);
  find_stage_starts();
  headless::clear_error_log();

  place(0, 7);
  read_next_column();
  EXPECT_EQ(errors(), std::vector<int>(2, 5));
  EXPECT_EQ(columns[28].ceiling_rows, 3);
  EXPECT_EQ(columns[28].floor_row, 17);
  EXPECT_EQ(course_world::tile_in_row(28, 3), 5);
  EXPECT_EQ(course_world::tile_in_row(28, 17), 11);
  EXPECT_EQ(enemy_count, 0);
}

// A course position is 16-bit: a stage longer than the positions reach wraps level_pos to a
// negative position, outside the data. The separator test reads 0 there, as every read outside
// does, so the stage stays; only the stage scan counts an outside read as a separator found.
TEST_F(CourseTest, AWrappedCoursePositionIsNoSeparatorAndLeavesTheStage) {
  level_data = make_course({Stage(5462, tagged(1)), {tagged(2)}, {tagged(3)}, {tagged(4)}, {tagged(5)}, {tagged(6)}});
  place(0, 32767);  // the last record that a 16-bit position reaches
  EXPECT_EQ(read_column(), 1);
  EXPECT_EQ(game.level_pos, -32763);
  EXPECT_TRUE(errors().empty());

  for (int column = 1; column <= 5; ++column) {
    read_next_column();
    EXPECT_EQ(game.stage, 0) << "column " << column;
    EXPECT_EQ(game.level_pos, -32763 + 6 * column) << "column " << column;
  }
  EXPECT_EQ(errors(), std::vector<int>(5 * 7, 5));  // each column: the separator test and its six bytes
}

TEST_F(CourseTest, CourseByteIsOneBasedAndZeroOutside) {
  level_data = std::string{char(7), char(255), char(0)};
  EXPECT_EQ(course_byte(1), 7);
  EXPECT_EQ(course_byte(2), 255);
  EXPECT_EQ(course_byte(3), 0);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(course_byte(0), 0);
  EXPECT_EQ(course_byte(4), 0);
  EXPECT_EQ(course_byte(-1), 0);
  EXPECT_EQ(errors(), std::vector<int>(3, 5));
}

}  // namespace
