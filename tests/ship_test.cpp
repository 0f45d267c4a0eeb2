/*
 * Tests for the ship: update_player, kill_player and draw_player, each run on the ObjectsTest
 * fixture with keys held through the headless runtime. The expectations imply the fixture starts
 * the ship at (8, 40) in flight, with 112 fuel and a fuel timer of 20. Each test checks the ship's
 * state, position, fuel, projectiles and logged sounds after a call.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "game/objects/objects.h"
#include "objects_fixture.h"
#include "support/case_names.h"

using namespace objects_test;

namespace {

// Values handed to headless::hold_keys; PrintTo below names them, and any other key prints as
// down.
constexpr int LEFT = 19200, RIGHT = 19712, UP = 18432, DOWN = 20480, FIRE = 97, BOMB = 122;

using Strings = std::vector<std::string>;

// State 2 starts a life: one is taken from the lives, the held keys are ignored, and the frame is
// 0 even though a state_timer of 20 would give frame 2 in flight.
TEST_F(ObjectsTest, LifeStartsWithTheEngineAndNothingElse) {
  player.state = 2;
  game.lives = 3;
  game.state_timer = 20;
  headless::hold_keys({RIGHT, FIRE});
  update_player();
  EXPECT_EQ(player.state, 0);
  EXPECT_EQ(game.lives, 2);
  EXPECT_EQ(player.obj.pos.x, 8);
  EXPECT_EQ(player.obj.frame, 0);
  EXPECT_EQ(player.fuel_timer, 20);
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(sound_events(), Strings{"loop engine"});
}

// In state 1 nothing counts down: the laser cooldown stays at 3 and the fuel timer at 20.
TEST_F(ObjectsTest, DestroyedShipStandsStill) {
  player.state = 1;
  player.laser_cooldown = 3;
  headless::hold_keys({RIGHT, FIRE});
  update_player();
  EXPECT_EQ(player.obj.pos.x, 8);
  EXPECT_EQ(player.fuel_timer, 20);
  EXPECT_EQ(player.laser_cooldown, 3);
  EXPECT_EQ(projectile_count, 0);
}

// Frame is (timer / 8) % 3: timers 16 to 23 give 2, 24 wraps to 0, and 100 gives 12 % 3 = 0.
TEST_F(ObjectsTest, AnimationFollowsTheStateTimer) {
  const int timers[] = {0, 7, 8, 15, 16, 23, 24, 100};
  const int16_t frames[] = {0, 0, 1, 1, 2, 2, 0, 0};
  for (int i = 0; i < 8; ++i) {
    game.state_timer = timers[i];
    update_player();
    EXPECT_EQ(player.obj.frame, frames[i]) << "timer " << timers[i];
  }
}

// The timer counts down from 20 without burning: 19 updates bring it to 1, and the 20th burns one
// unit and reloads it.
TEST_F(ObjectsTest, FuelBurnsOneUnitPerPeriod) {
  for (int frame = 1; frame < 20; ++frame) update_player();
  EXPECT_EQ(player.fuel, 112);
  EXPECT_EQ(player.fuel_timer, 1);
  update_player();
  EXPECT_EQ(player.fuel, 111);
  EXPECT_EQ(player.fuel_timer, 20);
}

// Late loops lower the period to 0 and below; the tank still burns a unit every frame.
TEST_F(ObjectsTest, FuelPeriodOfOneOrLessBurnsEveryFrame) {
  // After each burn the timer reloads to 1, so three updates take 112 down to 109 whatever the
  // starting period.
  for (int16_t period : {1, 0, -1, -30}) {
    player.fuel = 112;
    player.fuel_period = period;
    player.fuel_timer = period;  // as a stage start sets it
    for (int frame = 1; frame <= 3; ++frame) update_player();
    EXPECT_EQ(player.fuel, 109) << "period " << period;
    EXPECT_EQ(player.fuel_timer, 1) << "period " << period;
  }
}

// Period 2 burns on every second frame: the six later updates take 20 down to 17, with no second
// warning.
TEST_F(ObjectsTest, FuelWarningStartsExactlyAtTwenty) {
  player.fuel = 21;
  player.fuel_timer = 1;
  player.fuel_period = 2;
  update_player();
  EXPECT_EQ(player.fuel, 20);
  EXPECT_EQ(sound_events(), Strings{"loop fuel-warning"});
  for (int frame = 0; frame < 6; ++frame) update_player();
  EXPECT_EQ(player.fuel, 17);
  EXPECT_EQ(sound_events(), Strings{"loop fuel-warning"});  // once only
}

// An empty tank freezes the fuel timer as well.
TEST_F(ObjectsTest, EmptyTankNoLongerBurns) {
  player.fuel = 0;
  player.fuel_timer = 5;
  update_player();
  EXPECT_EQ(player.fuel, 0);
  EXPECT_EQ(player.fuel_timer, 5);
}

// In STATE_DEMO the keys neither move nor arm the ship and leave the laser latch at 0, while fuel
// still burns.
TEST_F(ObjectsTest, DemonstrationShipFliesLevelUnarmedAndBurnsFuel) {
  game.state = STATE_DEMO;
  player.fuel_timer = 1;
  headless::hold_keys({DOWN, RIGHT, FIRE, BOMB});
  update_player();
  EXPECT_EQ(player.obj.pos.x, 8);
  EXPECT_EQ(player.obj.pos.y, 40);
  EXPECT_EQ(player.fuel, 111);
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(player.laser_latch, 0);
  player.fuel = 0;
  update_player();
  EXPECT_EQ(player.obj.pos.y, 40);  // no sinking in the demonstration
}

// Starting position, fuel and held keys, then the position expected after one update.
struct MoveCase {
  int16_t x, y, fuel;
  std::vector<int> keys;
  int16_t new_x, new_y;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << "(" << c.x << ", " << c.y << ") fuel " << c.fuel << " keys";
  for (int key : c.keys) *os << (key == LEFT ? " left" : key == RIGHT ? " right" : key == UP ? " up" : " down");
}

class ShipMovement : public ObjectsTest, public ::testing::WithParamInterface<MoveCase> {};

// Each held arrow moves one pixel and opposite arrows cancel; x stops at 8, y at 0 and 184, and
// with no fuel the ship sinks one pixel a frame until it reaches 184.
TEST_P(ShipMovement, FollowsArrowsWithinLimits) {
  const MoveCase c = GetParam();
  player.obj.pos = {c.x, c.y};
  player.fuel = c.fuel;
  headless::hold_keys(c.keys);
  update_player();
  EXPECT_EQ(player.obj.pos.x, c.new_x);
  EXPECT_EQ(player.obj.pos.y, c.new_y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShipMovement,
    ::testing::Values(MoveCase{50, 50, 112, {RIGHT}, 51, 50}, MoveCase{50, 50, 112, {LEFT}, 49, 50},
                      MoveCase{50, 50, 112, {UP}, 50, 49}, MoveCase{50, 50, 112, {DOWN}, 50, 51},
                      MoveCase{50, 50, 112, {LEFT, RIGHT}, 50, 50}, MoveCase{50, 50, 112, {UP, DOWN}, 50, 50},
                      MoveCase{50, 50, 112, {UP, RIGHT}, 51, 49}, MoveCase{8, 50, 112, {LEFT}, 8, 50},
                      MoveCase{50, 184, 112, {DOWN}, 50, 184}, MoveCase{50, 0, 112, {UP}, 50, 0},
                      MoveCase{300, 50, 112, {RIGHT}, 301, 50},  // no right-hand limit
                      MoveCase{50, 50, 0, {UP, LEFT}, 50, 51},    // sinking ignores the arrows
                      MoveCase{50, 184, 0, {}, 50, 184}),
    CaseName());

// A key and its held pattern, then the frames on which a projectile is expected.
struct TriggerCase {
  int key;
  std::string held;  // one character per frame: 'x' held, '.' released
  std::vector<int> release_frames;
};

void PrintTo(const TriggerCase& c, std::ostream* os) { *os << (c.key == FIRE ? "fire" : "bomb") << " \"" << c.held << "\""; }

class TriggerTiming : public ObjectsTest, public ::testing::WithParamInterface<TriggerCase> {};

// Releases happen on a fresh press only, one per latch, at least six frames apart.
TEST_P(TriggerTiming, ReleasesFollowLatchAndCooldown) {
  const TriggerCase c = GetParam();
  std::vector<int> releases;
  // In "x.x.x.x" the releases at frames 1 and 3 fall within the six-frame cooldown, so the presses
  // at 2 and 4 do nothing; the release at 5 is seen and the press at 6 fires.
  for (int frame = 0; frame < static_cast<int>(c.held.size()); ++frame) {
    headless::hold_keys(c.held[frame] == 'x' ? std::vector<int>{c.key} : std::vector<int>{});
    const int16_t before = projectile_count;
    update_player();
    if (projectile_count > before) releases.push_back(frame);
    projectile_count = 0;  // keep the bomb limit out of the way
  }
  EXPECT_EQ(releases, c.release_frames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerTiming,
    ::testing::Values(TriggerCase{FIRE, "xxxxxxxxxxxxxxxxxx", {0}},  // held: one shot
                      TriggerCase{FIRE, "xxxxx.xxxxx.xxxxx.", {0, 6, 12}},  // fastest rate
                      TriggerCase{FIRE, "x.x.x.x.x.x.x.", {0, 6, 12}},
                      TriggerCase{FIRE, "x.xxxxxxxxxx", {0}},  // release within the cooldown is missed
                      TriggerCase{FIRE, "x.....x", {0, 6}},  // seen up at 5, fires at 6
                      TriggerCase{BOMB, "xxxxx.xxxxx.", {0, 6}}, TriggerCase{BOMB, "x.xxxxxxxxxx", {0}}),
    CaseName());

// With two bombs in flight a press still sets the latch, but it starts no cooldown, no sound and
// no bomb.
TEST_F(ObjectsTest, BombPressWhileTwoFlyIsLost) {
  add_projectile(SPRITE_BOMB, 100, 100);
  add_projectile(SPRITE_BOMB, 120, 100);
  headless::hold_keys({BOMB});
  update_player();
  EXPECT_EQ(projectile_count, 2);
  EXPECT_EQ(player.bomb_latch, TRUE);
  EXPECT_EQ(player.bomb_cooldown, 0);
  EXPECT_TRUE(sound_events().empty());
  projectile_count = 1;  // one bomb ends; the held key stays used up
  update_player();
  EXPECT_EQ(projectile_count, 1);
  // Only a release followed by a fresh press clears the latch; the bomb then starts a cooldown of
  // 4.
  headless::hold_keys({});
  update_player();
  headless::hold_keys({BOMB});
  update_player();
  ASSERT_EQ(projectile_count, 2);
  EXPECT_EQ(projectiles[1].sprite, SPRITE_BOMB);
  EXPECT_EQ(player.bomb_cooldown, 4);
  EXPECT_EQ(sound_events(), Strings{"play bomb"});
}

// On the same frame the laser takes the lower projectile slot, and its sound comes first.
TEST_F(ObjectsTest, FireAndBombOnOneFrameReleaseLaserFirst) {
  headless::hold_keys({FIRE, BOMB});
  update_player();
  ASSERT_EQ(projectile_count, 2);
  EXPECT_EQ(projectiles[0].sprite, SPRITE_LASER);
  EXPECT_EQ(projectiles[1].sprite, SPRITE_BOMB);
  EXPECT_EQ(sound_events(), (Strings{"play laser", "play bomb"}));
}

// With no fuel the ship sinks from 40 to 41 yet still fires.
TEST_F(ObjectsTest, SinkingShipStillFires) {
  player.fuel = 0;
  headless::hold_keys({FIRE});
  update_player();
  EXPECT_EQ(player.obj.pos.y, 41);
  EXPECT_EQ(projectile_count, 1);
}

TEST_F(ObjectsTest, FireKeyHeldThroughALossFiresOnlyAfterRelease) {
  headless::hold_keys({FIRE});
  update_player();
  kill_player();
  for (int frame = 0; frame < 10; ++frame) update_player();
  player.state = 2;  // the next life
  update_player();
  // Clears the shot from the first frame, so only shots fired after the new life are counted.
  projectile_count = 0;
  for (int frame = 0; frame < 10; ++frame) update_player();
  EXPECT_EQ(projectile_count, 0);
  headless::hold_keys({});
  update_player();
  headless::hold_keys({FIRE});
  update_player();
  EXPECT_EQ(projectile_count, 1);
}

// kill_player puts the explosion at the ship's position and logs only "play explosion", so no
// looping sound is stopped.
TEST_F(ObjectsTest, KillPlayerLeavesShipExplosionAndKeepsTheLoops) {
  player.obj.pos = {70, 90};
  kill_player();
  EXPECT_EQ(player.state, 1);
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].sprite, SPRITE_SHIP_EXPLOSION);
  EXPECT_EQ(explosions[0].pos.x, 70);
  EXPECT_EQ(explosions[0].pos.y, 90);
  EXPECT_EQ(sound_events(), Strings{"play explosion"});
}

// With the ship at its starting place, canvas pixel (10, 42) takes colour 12 only in state 0;
// states 1 and 2 leave it 0.
TEST_F(ObjectsTest, ShipIsDrawnOnlyWhileFlying) {
  paint_frame_sheet();
  player.obj.frame = 2;
  for (int16_t state : {1, 2, 0}) {
    player.state = state;
    draw_player();
    EXPECT_EQ(canvas_colour_at(10, 42), state == 0 ? 12 : 0) << "state " << state;
  }
}

}  // namespace
