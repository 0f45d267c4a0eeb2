// A whole game on the headless runtime, over a flat course of our own: a rocket shot down frame by
// frame. (The base stage's end and the loss of every ship are played in tests/scenarios, against
// golden frames.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_state/game_state.h"
#include "objects_fixture.h"
#include "support/course_world.h"
#include "support/game_harness.h"
#include "support/scripted_play.h"

namespace {

using scripted_play::KEY_FIRE;
using scripted_play::KEY_SPACE;

// Six stages of 8 flat columns without ground objects: too short for flyers.
std::string flat_course() {
  return course_world::make_course(std::vector<course_world::Stage>(6, course_world::Stage(8)));
}

class PlayScenario : public ::testing::Test {
 protected:
  PlayScenario() : folder_("") { folder_.copy_assets_with_course(flat_course()); }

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

}  // namespace
