#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "game/objects/objects.h"
#include "objects_fixture.h"
#include "support/case_names.h"

using namespace objects_test;

namespace {

// Every ring element with the same ceiling and floor rows.
void set_terrain(int16_t ceiling_rows, int16_t floor_row) {
  for (int c = 0; c <= 28; ++c) columns[c] = {0, ceiling_rows, floor_row};
}


struct TerrainBoxCase {
  int y, h;
  int16_t hit;
};

void PrintTo(const TerrainBoxCase& c, std::ostream* os) { *os << "y " << c.y << " h " << c.h; }

class TerrainEdgeRows : public ObjectsTest, public ::testing::WithParamInterface<TerrainBoxCase> {};

// Ceiling rows 3 (edge tile in row 3, y 24-31), floor edge in row 20 (y 160-167).
TEST_P(TerrainEdgeRows, EdgeRowsAreNotSolid) {
  const TerrainBoxCase c = GetParam();
  set_terrain(3, 20);
  EXPECT_EQ(hits_terrain(0, 40, c.y, 24, c.h), c.hit) << "y " << c.y << " h " << c.h;
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainEdgeRows,
                         ::testing::Values(TerrainBoxCase{24, 16, FALSE},   // top row is the ceiling edge
                                           TerrainBoxCase{23, 16, TRUE},    // one row into the fill
                                           TerrainBoxCase{152, 16, FALSE},  // bottom row is the floor edge
                                           TerrainBoxCase{145, 16, FALSE},
                                           TerrainBoxCase{153, 16, TRUE},   // bottom row below the edge
                                           TerrainBoxCase{16, 1, TRUE}, TerrainBoxCase{167, 1, FALSE},
                                           TerrainBoxCase{168, 1, TRUE}),
                         CaseName());

TEST_F(ObjectsTest, TerrainTestCoversEveryColumnTheBoxTouches) {
  columns[7] = {0, 0, 10};  // a floor step at field x 56-63 at sub-step 0
  EXPECT_EQ(hits_terrain(0, 33, 72, 24, 16), FALSE);  // x 33-56 reaches it; bottom row 10 is its edge
  EXPECT_EQ(hits_terrain(0, 33, 73, 24, 16), TRUE);   // bottom row 11
  EXPECT_EQ(hits_terrain(0, 32, 73, 24, 16), FALSE);  // x 32-55 stays left of it
  EXPECT_EQ(hits_terrain(1, 32, 73, 24, 16), TRUE);   // one sub-step on, it reaches it
  EXPECT_EQ(hits_terrain(0, 64, 73, 24, 16), FALSE);  // x 64-87 lies right of it
}

// Element 29 reads 0 for both rows: the ship flying right is lost there, at x 201 - sub-step.
TEST_F(ObjectsTest, ShipIsLostAtTheWallPastTheNewestColumn) {
  for (int sub = 0; sub < 8; ++sub) {
    player.state = 0;
    explosion_count = 0;
    player.obj.pos = {static_cast<int16_t>(200 - sub), 100};
    check_collisions(sub);
    EXPECT_EQ(player.state, 0) << "sub " << sub;
    player.obj.pos.x = static_cast<int16_t>(201 - sub);
    check_collisions(sub);
    EXPECT_EQ(player.state, 1) << "sub " << sub;
  }
}

struct OverlapCase {
  int dx, dy;  // shot centre minus rocket centre
  int16_t overlap;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << "dx " << c.dx << " dy " << c.dy; }

class ShotMeetsRocket : public ObjectsTest, public ::testing::WithParamInterface<OverlapCase> {};

// A shot (2 x 2) and a rocket (8 x 16) overlap while their centres are within 4 across, 8 up
// and down.
TEST_P(ShotMeetsRocket, ComparesCentresExactly) {
  const OverlapCase c = GetParam();
  GameObject rocket{KIND_ROCKET, {100, 100}, 0, 0};
  GameObject shot{SPRITE_LASER, {static_cast<int16_t>(104 + c.dx), static_cast<int16_t>(104 + c.dy)}, 0, 0};
  EXPECT_EQ(objects_overlap(shot, rocket), c.overlap);
  EXPECT_EQ(objects_overlap(rocket, shot), c.overlap);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotMeetsRocket,
                         ::testing::Values(OverlapCase{0, 0, TRUE}, OverlapCase{4, 8, TRUE},
                                           OverlapCase{-4, -8, TRUE}, OverlapCase{5, 0, FALSE},
                                           OverlapCase{-5, 0, FALSE}, OverlapCase{0, 9, FALSE},
                                           OverlapCase{0, -9, FALSE}),
                         CaseName());

TEST_F(ObjectsTest, HalfTheSummedWidthsApartIsNoOverlap) {
  GameObject a{KIND_FUEL_TANK, {0, 0}, 0, 0};
  GameObject b{KIND_FUEL_TANK, {16, 0}, 0, 0};
  EXPECT_EQ(objects_overlap(a, b), FALSE);
  b.pos.x = 15;
  EXPECT_EQ(objects_overlap(a, b), TRUE);
  b.pos = {0, 16};
  EXPECT_EQ(objects_overlap(a, b), FALSE);
}

TEST_F(ObjectsTest, ShipMeetingTwoEnemiesDestroysTheFirstInListOrder) {
  player.obj.pos = {50, 50};
  add_enemy(KIND_FUEL_TANK, 200, 10);
  add_enemy(KIND_ROCKET, 66, 46);  // lower index of the two that overlap
  add_enemy(KIND_UFO, 64, 50);
  check_collisions(0);
  EXPECT_EQ(player.state, 1);
  EXPECT_EQ(game.score, 50);
  ASSERT_EQ(enemy_count, 2);
  EXPECT_EQ(enemies[1].obj.sprite, KIND_UFO);
  ASSERT_EQ(explosion_count, 2);
  EXPECT_EQ(explosions[0].sprite, SPRITE_EXPLOSION);  // the rocket's
  EXPECT_EQ(explosions[1].sprite, SPRITE_SHIP_EXPLOSION);
}

TEST_F(ObjectsTest, ShipRammingAFireballIsLost) {
  player.obj.pos = {50, 50};
  add_enemy(KIND_FIREBALL, 60, 50);
  check_collisions(0);
  EXPECT_EQ(player.state, 1);
  EXPECT_EQ(enemy_count, 1);
  EXPECT_EQ(explosion_count, 1);
}

TEST_F(ObjectsTest, TerrainTakesTheShipBeforeAnyEnemy) {
  set_terrain(0, 10);
  player.obj.pos = {50, 73};  // bottom row 11, below the floor's edge
  add_enemy(KIND_FUEL_TANK, 60, 80);
  check_collisions(0);
  EXPECT_EQ(player.state, 1);
  EXPECT_EQ(enemy_count, 1);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(player.fuel, 112);
}

TEST_F(ObjectsTest, RammingInTheDemonstrationScoresNothing) {
  game.state = STATE_DEMO;
  player.obj.pos = {50, 50};
  add_enemy(KIND_BASE, 60, 50);
  check_collisions(0);
  EXPECT_EQ(player.state, 1);
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(game.base_destroyed, TRUE);
  EXPECT_EQ(game.score, 0);
}

TEST_F(ObjectsTest, ProjectileMeetingTwoEnemiesDestroysTheHigherIndex) {
  add_enemy(KIND_FUEL_TANK, 100, 100);
  add_enemy(KIND_ROCKET, 100, 100);
  add_projectile(SPRITE_LASER, 104, 104);
  check_projectile_hits(0);
  EXPECT_EQ(projectile_count, 0);
  ASSERT_EQ(enemy_count, 1);
  EXPECT_EQ(enemies[0].obj.sprite, KIND_FUEL_TANK);
  EXPECT_EQ(game.score, 50);
}

// The enemy falls to the later projectile; the earlier one flies on and takes a lower enemy.
TEST_F(ObjectsTest, EnemyOverlappedByTwoProjectilesTakesTheHigherIndex) {
  add_enemy(KIND_FUEL_TANK, 100, 96);
  add_enemy(KIND_ROCKET, 100, 104);
  add_projectile(SPRITE_BOMB, 100, 100);  // overlaps both enemies
  add_projectile(SPRITE_LASER, 104, 112);  // overlaps the rocket only
  check_projectile_hits(0);
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(game.score, 200);
  ASSERT_EQ(explosion_count, 3);  // rocket, fuel tank, and the bomb's own
  EXPECT_EQ(explosions[2].sprite, SPRITE_BOMB_EXPLOSION);
}

TEST_F(ObjectsTest, ProjectileHittingAFireballEndsAndTheFireballFliesOn) {
  add_enemy(KIND_FIREBALL, 100, 100);
  add_projectile(SPRITE_BOMB, 100, 100);
  check_projectile_hits(0);
  EXPECT_EQ(enemy_count, 1);
  EXPECT_EQ(projectile_count, 0);
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].sprite, SPRITE_BOMB_EXPLOSION);
}

TEST_F(ObjectsTest, ProjectileInTerrainOverEnemyIsRemovedOnce) {
  set_terrain(0, 10);
  add_enemy(KIND_FUEL_TANK, 100, 74);
  add_projectile(SPRITE_BOMB, 100, 74);  // centre row 82: in the floor
  check_projectile_hits(0);
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(explosion_count, 2);
}

// Ceiling rows 3 and floor row 20: a centre row from 26 to 158 flies on.
TEST_F(ObjectsTest, ProjectileMeetsTerrainAtItsCentreRow) {
  set_terrain(3, 20);
  const int rows[] = {25, 26, 158, 159};
  const bool removed[] = {true, false, false, true};
  for (int k = 0; k < 4; ++k) {
    projectile_count = 0;
    add_projectile(SPRITE_LASER, 60, rows[k] - 4);
    check_projectile_hits(0);
    EXPECT_EQ(projectile_count, removed[k] ? 0 : 1) << "row " << rows[k];
  }
}

// A shot's centre meets element 29 (from field x 232 - s) before it could pass it.
TEST_F(ObjectsTest, ShotEndsAtTheWallPastTheNewestColumn) {
  for (int sub = 0; sub < 8; ++sub) {
    projectile_count = 0;
    add_projectile(SPRITE_LASER, static_cast<int16_t>(227 - sub), 100);
    check_projectile_hits(sub);
    EXPECT_EQ(projectile_count, 1) << "sub " << sub;
    projectiles[0].pos.x = static_cast<int16_t>(228 - sub);
    check_projectile_hits(sub);
    EXPECT_EQ(projectile_count, 0) << "sub " << sub;
  }
}

TEST_F(ObjectsTest, ProjectilesStillHitWhileTheShipIsDestroyed) {
  player.state = 1;
  add_enemy(KIND_ROCKET, 100, 100, TRUE);
  add_projectile(SPRITE_LASER, 104, 104);
  check_collisions(0);
  EXPECT_EQ(enemy_count, 0);
  EXPECT_EQ(game.score, 80);
}

}  // namespace
