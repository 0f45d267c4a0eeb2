/*
 * Tests of the projectile list: where spawn_projectile places a laser and a bomb beside the ship,
 * how update_projectiles moves each by kind and age, how count_bombs counts, and how
 * remove_projectile removes an entry and what it leaves behind. Each test starts from the
 * ObjectsTest fixture's reset world and fills the list either through the game's own calls or
 * directly with add_projectile.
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

using Strings = std::vector<std::string>;

// From a ship at (30, 50) the laser starts 28 right and 4 down, at (58, 54); the bomb starts 10
// right and 6 down, at (40, 56).
TEST_F(ObjectsTest, ProjectilesStartAtTheShip) {
  player.obj.pos = {30, 50};
  spawn_projectile(SPRITE_LASER);
  spawn_projectile(SPRITE_BOMB);
  ASSERT_EQ(projectile_count, 2);
  EXPECT_EQ(projectiles[0].pos.x, 58);
  EXPECT_EQ(projectiles[0].pos.y, 54);
  EXPECT_EQ(projectiles[1].pos.x, 40);
  EXPECT_EQ(projectiles[1].pos.y, 56);
}

// Released and moved in the same frame, before the collision test sees them.
TEST_F(ObjectsTest, ReleasedProjectilesMoveInTheirFirstFrame) {
  player.obj.pos = {30, 50};
  headless::hold_keys({97, 122});
  update_player();
  update_projectiles();
  ASSERT_EQ(projectile_count, 2);
  // The laser (index 0) has already moved from its start at 58 to 62 and keeps age 0; the bomb
  // (index 1) has moved from 40 to 41 and has aged to 1.
  EXPECT_EQ(projectiles[0].pos.x, 62);
  EXPECT_EQ(projectiles[0].pos.y, 54);
  EXPECT_EQ(projectiles[0].age, 0);
  EXPECT_EQ(projectiles[1].pos.x, 41);
  EXPECT_EQ(projectiles[1].pos.y, 56);
  EXPECT_EQ(projectiles[1].age, 1);
  EXPECT_EQ(projectiles[1].frame, 0);
}

// One sample point of the bomb's arc: after `updates` calls, the expected offset from the ship and
// the expected frame; the age must equal `updates`.
struct BombCase {
  int updates;
  int dx, dy;  // from the ship's position
  int16_t frame;
};

void PrintTo(const BombCase& c, std::ostream* os) { *os << c.updates << " updates"; }

class BombFlight : public ObjectsTest, public ::testing::WithParamInterface<BombCase> {};

TEST_P(BombFlight, FollowsTheArcByAge) {
  const BombCase c = GetParam();
  player.obj.pos = {20, 30};
  spawn_projectile(SPRITE_BOMB);
  for (int i = 0; i < c.updates; ++i) update_projectiles();
  EXPECT_EQ(projectiles[0].pos.x, 20 + c.dx);
  EXPECT_EQ(projectiles[0].pos.y, 30 + c.dy);
  EXPECT_EQ(projectiles[0].frame, c.frame);
  EXPECT_EQ(projectiles[0].age, c.updates);
}

// From the start offset (10, 6), x gains 1 per update until it stops at 44, and y holds at 6
// through 16 updates, then grows (7 at 17, 12 at 28, 44 at 60).
INSTANTIATE_TEST_SUITE_P(Cases, BombFlight,
                         ::testing::Values(BombCase{1, 11, 6, 0}, BombCase{5, 15, 6, 1}, BombCase{9, 19, 6, 0},
                                           BombCase{16, 26, 6, 0}, BombCase{17, 27, 7, 2},
                                           BombCase{18, 28, 7, 2}, BombCase{28, 38, 12, 2},
                                           BombCase{29, 38, 13, 3}, BombCase{30, 39, 14, 3},
                                           BombCase{40, 44, 24, 3}, BombCase{41, 44, 25, 4},
                                           BombCase{60, 44, 44, 4}),
                         CaseName());

// A laser keeps age 0, so 5 updates move it from 40 to exactly 40 + 4 × 5 = 60.
TEST_F(ObjectsTest, LaserFliesFourPixelsAFrame) {
  add_projectile(SPRITE_LASER, 40, 60);
  for (int i = 0; i < 5; ++i) update_projectiles();
  EXPECT_EQ(projectiles[0].pos.x, 60);
  EXPECT_EQ(projectiles[0].pos.y, 60);
  EXPECT_EQ(projectiles[0].age, 0);
}

TEST_F(ObjectsTest, CountBombsCountsOnlyLiveBombs) {
  add_projectile(SPRITE_LASER, 0, 0);
  add_projectile(SPRITE_BOMB, 0, 0);
  add_projectile(SPRITE_BOMB, 0, 0);
  EXPECT_EQ(count_bombs(), 2);
  // Lowering the count leaves the third entry, a bomb, past the end of the list.
  projectile_count = 2;  // the stale entry past the count is not counted
  EXPECT_EQ(count_bombs(), 1);
}

TEST_F(ObjectsTest, RemovedBombLeavesExplosionAndStopsTheBombSound) {
  add_projectile(SPRITE_BOMB, 70, 80);
  add_projectile(SPRITE_LASER, 90, 10);
  add_projectile(SPRITE_BOMB, 100, 120);
  // The last entry moves into the freed slot, so the list stays packed and the order of entries
  // changes.
  remove_projectile(0);
  ASSERT_EQ(projectile_count, 2);
  EXPECT_EQ(projectiles[0].pos.x, 100);  // the last entry moved into the freed slot
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].sprite, SPRITE_BOMB_EXPLOSION);
  EXPECT_EQ(explosions[0].pos.x, 70);
  EXPECT_EQ(explosions[0].pos.y, 80);
  EXPECT_EQ(sound_events(), (Strings{"play small-explosion", "stop bomb"}));
  headless::clear_sound_log();
  remove_projectile(1);  // a laser leaves nothing
  EXPECT_EQ(projectile_count, 1);
  EXPECT_EQ(explosion_count, 1);
  EXPECT_TRUE(sound_events().empty());
}

// A spawn into a full list (never reached by the release rules) is dropped.
TEST_F(ObjectsTest, SpawnIntoFullProjectileListIsDropped) {
  // The list is full at 33 entries, so the bomb spawned next is dropped.
  for (int i = 0; i < 33; ++i) add_projectile(SPRITE_LASER, i, 0);
  spawn_projectile(SPRITE_BOMB);
  EXPECT_EQ(projectile_count, 33);
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(projectiles[i].sprite, SPRITE_LASER);
    EXPECT_EQ(projectiles[i].pos.x, i);
  }
}

}  // namespace
