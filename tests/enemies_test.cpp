/*
 * Tests the enemy list: removal at the left and top edges, rocket launch decisions against the
 * random generator, animation and movement by age, and what destroy_enemy does to score,
 * explosions, sounds and fuel for each kind. Each test builds enemies with the fixture's add_enemy
 * and then calls the update or destroy functions, checking the shared globals they change
 * (enemies, enemy_count, explosions, game, player). Tests that depend on chance first draw the
 * numbers they expect, then restart the generator so that the code under test sees the same
 * sequence.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>
#include <vector>

#include "game/objects/objects.h"
#include "objects_fixture.h"
#include "platform/core/runtime_core.h"
#include "support/case_names.h"

using namespace objects_test;

namespace {

using Strings = std::vector<std::string>;

// The same generator state for the same seed: the runtime's start value, then the seed.
void start_generator(int seed) {
  // Tests draw their expected numbers, call this again and expect the code to draw the same ones,
  // which holds only if both calls leave the same state.
  rt::reset_random();
  randomize(seed);
}


// The two enemies at -16 are removed and three remain. The set merges the two x = 50 entries, so
// only the count of 3 shows that exactly one of them stayed.
TEST_F(ObjectsTest, EnemiesLeaveOnlyPastMinusFifteen) {
  add_enemy(KIND_FUEL_TANK, -15, 50);
  add_enemy(KIND_FUEL_TANK, -16, 50);
  add_enemy(KIND_FUEL_TANK, 50, -15);
  add_enemy(KIND_FUEL_TANK, 50, -16);
  add_enemy(KIND_FUEL_TANK, 300, 300);  // nothing tests the right or the bottom
  update_enemies();
  ASSERT_EQ(enemy_count, 3);
  std::set<int> left;
  for (int i = 0; i < enemy_count; ++i) {
    left.insert(enemies[i].obj.pos.x);
    EXPECT_EQ(enemies[i].obj.age, 1);  // every one aged once
  }
  EXPECT_EQ(left, (std::set<int>{-15, 50, 300}));
}

// One row of the launch table, run against 600 seeds.
struct LaunchCase {
  int16_t stage, state, x;
  bool draws;            // one random number is drawn
  float chance;          // the drawn number launches the rocket when below this
  bool launches_anyway;  // launched without a draw
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
  *os << "stage " << c.stage << (c.state == STATE_DEMO ? " demo" : " play") << " x " << c.x;
}

class RocketLaunch : public ObjectsTest, public ::testing::WithParamInterface<LaunchCase> {};

// Over many generator states: the launch follows the one draw, or no draw is made at all.
TEST_P(RocketLaunch, FollowsTheStageStateAndPosition) {
  const LaunchCase c = GetParam();
  game.stage = c.stage;
  game.state = c.state;
  int launches = 0;
  // first and second are the first two numbers of this seed's stream. After the restart, the next
  // number drawn after update_rocket is second if it took one draw and first if it took none, so
  // any other count of draws fails the check.
  for (int seed = 0; seed < 600; ++seed) {
    start_generator(seed);
    const float first = rnd();
    const float second = rnd();
    start_generator(seed);
    enemy_count = 0;
    add_enemy(KIND_ROCKET, c.x, 120);
    update_rocket(0);
    const bool expected = c.launches_anyway || (c.draws && first < c.chance);
    ASSERT_EQ(enemies[0].launched, expected ? TRUE : FALSE) << "seed " << seed;
    ASSERT_EQ(rnd(), c.draws ? second : first) << "seed " << seed;
    launches += expected;
  }
  // Even with a chance of 0.01, some of the 600 seeds must launch and some must not.
  if (c.draws) {  // the seeds cover both outcomes
    EXPECT_GT(launches, 0);
    EXPECT_LT(launches, 600);
  }
}

// Stage 0 draws with a 0.25 chance at x 112 but makes no draw at 113. Demo stages 0 and 5 launch
// at x 40 without a draw, and demo stage 4 neither draws nor launches at 112 or 39.
INSTANTIATE_TEST_SUITE_P(
    Cases, RocketLaunch,
    ::testing::Values(LaunchCase{0, STATE_PLAYING, 112, true, 0.25f, false},
                      LaunchCase{3, STATE_PLAYING, 60, true, 0.01f, false},
                      LaunchCase{0, STATE_PLAYING, 113, false, 0, false},
                      LaunchCase{0, STATE_PLAYING, 40, true, 0.01f, false},
                      LaunchCase{1, STATE_PLAYING, 112, false, 0, false},
                      LaunchCase{2, STATE_PLAYING, 40, false, 0, false},
                      LaunchCase{1, STATE_DEMO, 40, false, 0, false},
                      LaunchCase{2, STATE_DEMO, 40, false, 0, false},
                      LaunchCase{0, STATE_DEMO, 40, false, 0, true},
                      LaunchCase{5, STATE_DEMO, 40, false, 0, true},
                      LaunchCase{4, STATE_DEMO, 112, false, 0, false},
                      LaunchCase{4, STATE_DEMO, 39, false, 0, false}),
    CaseName());

// From y 100, 24 updates end at 76, one pixel up per update with x unchanged. The frame is 1 +
// (age / 8) % 2.
TEST_F(ObjectsTest, LaunchedRocketRisesAndAlternatesFrames) {
  game.stage = 1;  // flying rockets rise in every stage
  add_enemy(KIND_ROCKET, 60, 100, TRUE);
  std::vector<int16_t> frames;
  for (int i = 0; i < 24; ++i) {
    update_enemies();
    frames.push_back(enemies[0].obj.frame);
  }
  EXPECT_EQ(enemies[0].obj.pos.y, 76);
  EXPECT_EQ(enemies[0].obj.pos.x, 60);
  // ages 1-7: step 0, 8-15: step 1, 16-23: step 2, 24: step 3
  const std::vector<int16_t> expected = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1,
                                         1, 1, 1, 1, 1, 1, 1, 2};
  EXPECT_EQ(frames, expected);
}

// Each age is set one below the target so that the update brings it to that age. The base shows
// (age / 8) % 3, so age 24 gives 0 and age 32 gives 1. The fireball shows (age / 8) % 4 and moves
// 3 pixels left per update, so x is reset to 200 each time.
TEST_F(ObjectsTest, BaseAndFireballAnimate) {
  add_enemy(KIND_BASE, 100, 100);
  add_enemy(KIND_FIREBALL, 200, 50);
  const int ages[] = {7, 8, 16, 24, 31, 32};
  const int16_t base_frames[] = {0, 1, 2, 0, 0, 1};
  const int16_t fireball_frames[] = {0, 1, 2, 3, 3, 0};
  for (int k = 0; k < 6; ++k) {
    enemies[0].obj.age = static_cast<int16_t>(ages[k] - 1);
    enemies[1].obj.age = static_cast<int16_t>(ages[k] - 1);
    enemies[1].obj.pos.x = 200;
    update_enemies();
    EXPECT_EQ(enemies[0].obj.frame, base_frames[k]) << "age " << ages[k];
    EXPECT_EQ(enemies[1].obj.frame, fireball_frames[k]) << "age " << ages[k];
    EXPECT_EQ(enemies[1].obj.pos.x, 197);
    EXPECT_EQ(enemies[0].obj.pos.x, 100);
  }
}

// The heights match 92 + 32 * sin(2π * age / 60), rounded; age 5 gives 92 + 16 = 108. Ages offset
// by 60 and by 600 give the same heights, so only age modulo 60 counts. The starting y of 0 plays
// no part.
TEST_F(ObjectsTest, UfoFollowsItsSinePathByAge) {
  const int ages[] = {0, 1, 5, 10, 15, 20, 30, 40, 45, 50, 59};
  const int16_t heights[] = {92, 95, 108, 120, 124, 120, 92, 64, 60, 64, 89};
  add_enemy(KIND_UFO, 150, 0);
  for (int period : {0, 60, 600}) {
    for (int k = 0; k < 11; ++k) {
      enemies[0].obj.age = static_cast<int16_t>(period + ages[k]);
      update_ufo(0);
      EXPECT_EQ(enemies[0].obj.pos.y, heights[k]) << "age " << period + ages[k];
      EXPECT_EQ(enemies[0].obj.pos.x, 150);
    }
  }
}

// The expected points, explosion sprite and sound name for one kind and launched flag.
struct DestroyCase {
  int16_t kind, launched;
  int points;
  int16_t explosion;
  std::string sound;
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << "kind " << c.kind << " launched " << c.launched; }

class DestroyEnemy : public ObjectsTest, public ::testing::WithParamInterface<DestroyCase> {};

// Each case runs in both states. Points and sounds come only in play, while the explosion and the
// removal happen in both. The middle enemy is removed, and the UFO, which was last, moves into its
// slot, so the list does not keep its order.
TEST_P(DestroyEnemy, ExplodesScoresAndRemoves) {
  const DestroyCase c = GetParam();
  for (int16_t state : {STATE_PLAYING, STATE_DEMO}) {
    reset_world();
    game.state = state;
    game.score = 1000;
    add_enemy(KIND_FUEL_TANK, 10, 10);
    add_enemy(c.kind, 77, 88, c.launched);
    add_enemy(KIND_UFO, 30, 30);
    destroy_enemy(1);
    EXPECT_EQ(game.score, state == STATE_PLAYING ? 1000 + c.points : 1000);
    ASSERT_EQ(explosion_count, 1);
    EXPECT_EQ(explosions[0].sprite, c.explosion);
    EXPECT_EQ(explosions[0].pos.x, 77);
    EXPECT_EQ(explosions[0].pos.y, 88);
    ASSERT_EQ(enemy_count, 2);
    EXPECT_EQ(enemies[1].obj.sprite, KIND_UFO);  // the last enemy took the freed slot
    EXPECT_EQ(sound_events(), state == STATE_PLAYING ? Strings{"play " + c.sound} : Strings{});
  }
}

// A grounded rocket scores 50 and a launched one 80. The UFO scores 100 with its own explosion
// sprite, and the base scores 800 with the plain "explosion" sound.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DestroyEnemy,
    ::testing::Values(DestroyCase{KIND_ROCKET, FALSE, 50, SPRITE_EXPLOSION, "rocket-explosion"},
                      DestroyCase{KIND_ROCKET, TRUE, 80, SPRITE_EXPLOSION, "rocket-explosion"},
                      DestroyCase{KIND_UFO, FALSE, 100, SPRITE_UFO_EXPLOSION, "rocket-explosion"},
                      DestroyCase{KIND_BASE, FALSE, 800, SPRITE_EXPLOSION, "explosion"}),
    CaseName());

// r = (int)(rnd() * 3) lies in 0..2. It becomes the pop-up's frame and scores (r + 1) * 100, so r
// = 2 scores 300. The 30 seeds must produce all three values.
TEST_F(ObjectsTest, MysteryTargetScoresByItsPopUpFrame) {
  std::set<int> seen;
  for (int seed = 0; seed < 30; ++seed) {
    start_generator(seed);
    const int r = static_cast<int>(rnd() * 3.0f);
    start_generator(seed);
    game.score = 0;
    explosion_count = 0;
    enemy_count = 0;
    add_enemy(KIND_MYSTERY, 40, 50);
    destroy_enemy(0);
    ASSERT_EQ(explosion_count, 1);
    EXPECT_EQ(explosions[0].sprite, SPRITE_POINTS);
    EXPECT_EQ(explosions[0].frame, r);
    EXPECT_EQ(game.score, (r + 1) * 100);
    EXPECT_EQ(enemy_count, 0);
    seen.insert(r);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

struct FuelTankCase {
  int16_t fuel_before, fuel_after;
  bool stops_warning;
};

void PrintTo(const FuelTankCase& c, std::ostream* os) { *os << "fuel " << c.fuel_before; }

class FuelTank : public ObjectsTest, public ::testing::WithParamInterface<FuelTankCase> {};

// The tank adds 15 up to 112 (97 gives 112). The warning stops only when the result exceeds 20, so
// 5 gives 20 with no stop and 6 gives 21 with a stop. Fuel is added in both states, but the 150
// points and the explosion sound come only in play.
TEST_P(FuelTank, AddsFuelAndStopsTheWarningAboveTwenty) {
  const FuelTankCase c = GetParam();
  for (int16_t state : {STATE_PLAYING, STATE_DEMO}) {
    reset_world();
    game.state = state;
    player.fuel = c.fuel_before;
    add_enemy(KIND_FUEL_TANK, 60, 150);
    destroy_enemy(0);
    EXPECT_EQ(player.fuel, c.fuel_after);
    EXPECT_EQ(explosions[0].sprite, SPRITE_EXPLOSION);
    Strings sounds_made;
    if (state == STATE_PLAYING) sounds_made.push_back("play explosion");
    if (c.stops_warning) sounds_made.push_back("stop fuel-warning");
    EXPECT_EQ(sound_events(), sounds_made);
    EXPECT_EQ(game.score, state == STATE_PLAYING ? 150 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FuelTank,
                         ::testing::Values(FuelTankCase{100, 112, true}, FuelTankCase{5, 20, false},
                                           FuelTankCase{6, 21, true}, FuelTankCase{97, 112, true}),
                         CaseName());

// With timer and period 1, each update_player here takes one unit of fuel. 21 drops to 20 and
// starts the warning loop, the tank raises it to 35 and stops the loop, and 15 more updates bring
// it back to 20, which starts the loop again.
TEST_F(ObjectsTest, FuelWarningLoopsAgainAfterATankRaisedTheFuel) {
  player.fuel = 21;
  player.fuel_timer = 1;
  player.fuel_period = 1;
  update_player();
  add_enemy(KIND_FUEL_TANK, 60, 150);
  destroy_enemy(0);
  EXPECT_EQ(player.fuel, 35);
  for (int i = 0; i < 15; ++i) update_player();
  EXPECT_EQ(player.fuel, 20);
  EXPECT_EQ(sound_events(),
            (Strings{"loop fuel-warning", "play explosion", "stop fuel-warning", "loop fuel-warning"}));
}

// destroy_enemy leaves a fireball in place, with no explosion, points or sound.
TEST_F(ObjectsTest, FireballCannotBeDestroyed) {
  add_enemy(KIND_FIREBALL, 90, 60);
  destroy_enemy(0);
  EXPECT_EQ(enemy_count, 1);
  EXPECT_EQ(explosion_count, 0);
  EXPECT_EQ(game.score, 0);
  EXPECT_TRUE(sound_events().empty());
}

// The flag is set in the demo even though no points are given.
TEST_F(ObjectsTest, BaseFlagIsSetEvenInTheDemonstration) {
  game.state = STATE_DEMO;
  add_enemy(KIND_BASE, 90, 60);
  destroy_enemy(0);
  EXPECT_EQ(game.base_destroyed, TRUE);
  EXPECT_EQ(game.score, 0);
}

}  // namespace
