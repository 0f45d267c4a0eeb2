// Whole games on the headless runtime, over a small flat course of our own: a rocket shot down
// frame by frame, a game lost ship by ship, and the end of the base stage with and without the
// base destroyed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_state/game_state.h"
#include "objects_fixture.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEY_SPACE = 32, KEY_RIGHT = 19712, KEY_DOWN = 20480, KEY_FIRE = 97;

constexpr int BASE_ROW = 18;  // the base stands on the floor edge in row 20

using Course = std::string;

// A flat column (no ceiling, floor edge tile 11 in row 20) with an optional ground object.
Course column(int object_row = 0, int object_type = 0) {
  return {0, 0, 20, 22, static_cast<char>(object_row), static_cast<char>(object_type)};
}

// Stages 0 to 4 of 8 flat columns (too short for flyers), then a base stage of 30 whose base
// stands in column 28: the repeat of the base stage brings it back only past the first end point.
Course flat_course() {
  Course data;
  for (int stage = 0; stage < 5; ++stage) {
    for (int c = 0; c < 8; ++c) data += column();
    data += '\xff';
  }
  for (int c = 0; c < 30; ++c) data += c == 28 ? column(BASE_ROW, 8) : column();
  return data + '\0';  // the final byte
}

// An assets folder holding the generated pictures and sounds and our own course file.
class CourseAssets {
 public:
  explicit CourseAssets(const Course& course) {
    std::string pattern = (fs::temp_directory_path() / "terravex-course-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make an assets folder");
    dir_ = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(harness::GameFolder::generated_assets())) {
      const fs::path name = entry.path().filename();
      if (name != "game-data.bin") fs::create_symlink(entry.path(), dir_ / name);
    }
    std::ofstream(dir_ / "game-data.bin", std::ios::binary) << course;
  }
  ~CourseAssets() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

class PlayScenario : public ::testing::Test {
 protected:
  PlayScenario() : course_(flat_course()), assets_(course_), folder_(assets_.path()) {}

  // Start-up, then SPACE pressed and released on the title, then "PLAYER ONE" until play begins.
  void start_game() {
    ASSERT_TRUE(harness::boot());
    headless::hold_keys({KEY_SPACE});
    ASSERT_TRUE(harness::run_frames(1));
    headless::hold_keys({});
    run_until([] { return game.state == STATE_PLAYING; }, 200);
    ASSERT_EQ(game.state, STATE_PLAYING);
  }

  // Runs frames until the condition holds after a frame, at most `limit` frames; returns how many.
  template <typename Condition>
  int run_until(Condition done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      if (!harness::run_frames(1)) ADD_FAILURE() << "the program ended";
      if (done()) return n;
    }
    return limit + 1;
  }

  int course_length() const { return static_cast<int>(course_.size()); }

  Course course_;
  CourseAssets assets_;
  harness::GameFolder folder_;
};

bool sound_made(const std::string& event) {
  const std::vector<std::string> events = objects_test::sound_events_by_path();
  return std::find(events.begin(), events.end(), event) != events.end();
}

// The laser meets a launched rocket: the shot flies 4 pixels a frame from the ship's nose, the
// rocket rises and drifts, and the hit gives the explosion, its sound and 80 points; the
// explosion is drawn for 64 frames.
TEST_F(PlayScenario, LaserDestroysALaunchedRocket) {
  start_game();
  enemy_count = 0;
  objects_test::add_enemy(KIND_ROCKET, 100, 54, TRUE);
  ASSERT_TRUE(harness::run_frames(1));  // the ship's life begins; no scroll yet
  EXPECT_EQ(player.state, 0);
  EXPECT_EQ(enemies[0].obj.pos.x, 100);
  EXPECT_EQ(enemies[0].obj.pos.y, 53);

  headless::clear_sound_log();
  headless::hold_keys({KEY_FIRE});
  for (int k = 0; k < 12; ++k) {  // the shot's first twelve frames: no hit yet
    ASSERT_TRUE(harness::run_frames(1));
    ASSERT_EQ(projectile_count, 1) << "frame " << k;
    EXPECT_EQ(projectiles[0].pos.x, 40 + 4 * k);
    EXPECT_EQ(projectiles[0].pos.y, 44);
    EXPECT_EQ(enemies[0].obj.pos.x, 99 - k);
    EXPECT_EQ(enemies[0].obj.pos.y, 52 - k);
  }
  EXPECT_EQ(game.score, 0);
  ASSERT_TRUE(harness::run_frames(1));  // the shot at x 88 meets the rocket at (87, 40)
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(game.score, 80);
  EXPECT_EQ(game.high_score, std::max<int16_t>(80, high_scores[0]));
  EXPECT_TRUE(sound_made("play assets/rocket-explosion.ogg"));
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].sprite, SPRITE_EXPLOSION);
  EXPECT_EQ(explosions[0].pos.x, 87);
  EXPECT_EQ(explosions[0].pos.y, 40);
  EXPECT_EQ(explosions[0].age, 0);

  headless::hold_keys({});
  // Drawn in the frame of the hit and in each later one up to the update that removes it.
  EXPECT_EQ(run_until([] { return explosion_count == 0; }, 100), 64);
  EXPECT_EQ(game.score, 80);
}

// Flying right, each ship meets the wall past the newest column; after the third, game over.
TEST_F(PlayScenario, LosingEveryShipEndsTheGame) {
  start_game();
  headless::hold_keys({KEY_RIGHT});
  std::vector<int> loss_x;
  for (int frame = 0; frame < 2000 && game.state == STATE_PLAYING; ++frame) {
    const int16_t before = player.state;
    ASSERT_TRUE(harness::run_frames(1));
    if (before == 0 && player.state == 1) loss_x.push_back(player.obj.pos.x);
  }
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  EXPECT_EQ(game.lives, 0);
  ASSERT_EQ(loss_x.size(), 3u);
  for (int x : loss_x) {
    EXPECT_GE(x, 194);
    EXPECT_LE(x, 201);
  }
}

class BaseStageEnd : public PlayScenario {
 protected:
  // Plays until the base stage's result screen. To shoot, the ship first goes down to y 136,
  // where its shots meet the base; otherwise it flies at y 40, high over the base.
  void play_to_result(bool shoot) {
    start_game();
    ASSERT_TRUE(harness::run_frames(1));  // the ship's life begins
    if (shoot) {
      headless::hold_keys({KEY_DOWN});
      ASSERT_TRUE(harness::run_frames(96));
      ASSERT_EQ(player.obj.pos.y, 136);
    }
    for (int frame = 0; frame < 2000 && game.state == STATE_PLAYING; ++frame) {
      headless::hold_keys(shoot && frame % 6 != 5 ? std::vector<int>{KEY_FIRE} : std::vector<int>{});
      ASSERT_TRUE(harness::run_frames(1));
      ASSERT_EQ(player.state, 0) << "frame " << frame;
    }
    ASSERT_EQ(game.state, STATE_MISSION_END);
    headless::hold_keys({});
  }
};

TEST_F(BaseStageEnd, DestroyedBaseLeadsIntoTheNextLoop) {
  play_to_result(true);
  EXPECT_EQ(game.score, 800);
  EXPECT_EQ(game.base_destroyed, TRUE);
  EXPECT_EQ(game.level_pos, course_length() + 150);
  const int frames = run_until([] { return game.state != STATE_MISSION_END; }, 400);
  EXPECT_EQ(frames, 181);
  EXPECT_EQ(game.state, STATE_PLAYING);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(game.loop_count, 2);
  EXPECT_EQ(player.fuel_period, 19);
  EXPECT_EQ(player.fuel, 112);
  EXPECT_EQ(player.fuel_timer, 20);  // the first unit of the new loop still burns after 20
}

TEST_F(BaseStageEnd, MissedBaseReplaysTheBaseStage) {
  play_to_result(false);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.base_destroyed, FALSE);
  EXPECT_EQ(game.level_pos, 2 * course_length() - stage_start[5] + 150);
  run_until([] { return game.state != STATE_MISSION_END; }, 400);
  EXPECT_EQ(game.state, STATE_PLAYING);
  EXPECT_EQ(game.stage, 5);
  EXPECT_EQ(game.loop_count, 1);
  EXPECT_EQ(player.fuel_period, 20);
  EXPECT_EQ(game.level_pos, stage_start[5] + 6);  // the base stage read again from its start
}

}  // namespace
