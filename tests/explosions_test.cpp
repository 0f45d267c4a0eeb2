/*
 * Tests the explosion list: the frame each sprite kind shows at each age and the age at which it
 * is removed, removal by moving the last entry into the freed slot, dropping new explosions when
 * the list is full, and add_score's extra ship and wraparound. A ship explosion also flashes the
 * palette. Each test fills explosions and explosion_count directly or through spawn_explosion,
 * then steps update_explosions.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "game/objects/objects.h"
#include "objects_fixture.h"
#include "support/case_names.h"

using namespace objects_test;

namespace {

// An explosion shows ages 0 to frames_drawn - 1.
struct Lifetime {
  int16_t kind;
  int frames_drawn;  // the update that sees this age removes it
};

void PrintTo(const Lifetime& c, std::ostream* os) { *os << "kind " << c.kind; }

class ExplosionLifetime : public ObjectsTest, public ::testing::WithParamInterface<Lifetime> {};

// The frame an explosion shows at a given age.
int16_t expected_frame(int16_t kind, int age) {
  static const int ship[] = {0, 1, 0, 1, 0, 2, 3};
  if (kind == SPRITE_SHIP_EXPLOSION) return static_cast<int16_t>(ship[age / 16]);
  if (kind == SPRITE_POINTS) return 2;  // set by its creator, never changed
  return static_cast<int16_t>(age / 8 % 4);
}


TEST_P(ExplosionLifetime, AnimatesEveryAgeAndExpiresOnTime) {
  const Lifetime c = GetParam();
  spawn_explosion(c.kind, {50, 60});
  // The points frame is set by whoever creates the explosion, here the test, and the updates must
  // leave it unchanged.
  if (c.kind == SPRITE_POINTS) explosions[0].frame = 2;
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].age, 0);
  EXPECT_EQ(explosions[0].frame, expected_frame(c.kind, 0));
  for (int age = 1; age < c.frames_drawn; ++age) {
    update_explosions();
    ASSERT_EQ(explosion_count, 1) << "age " << age;
    EXPECT_EQ(explosions[0].age, age);
    EXPECT_EQ(explosions[0].frame, expected_frame(c.kind, age)) << "age " << age;
    EXPECT_EQ(explosions[0].pos.x, 50);
  }
  update_explosions();
  EXPECT_EQ(explosion_count, 0);
}

// The ship explosion lasts 112 ages, points 48, and every other kind 64.
INSTANTIATE_TEST_SUITE_P(Kinds, ExplosionLifetime,
                         ::testing::Values(Lifetime{SPRITE_SHIP_EXPLOSION, 112}, Lifetime{SPRITE_BOMB_EXPLOSION, 64},
                                           Lifetime{SPRITE_UFO_EXPLOSION, 64}, Lifetime{SPRITE_POINTS, 48},
                                           Lifetime{SPRITE_EXPLOSION, 64}),
                         CaseName());

// Entries at ages 47 and 63 reach their lifetimes of 48 and 64 and are both removed in one update.
// The moved entry goes from 5 to 6, so it is aged exactly once: neither skipped nor aged again
// after the move.
TEST_F(ObjectsTest, UpdateAgesEveryEntryOnceWhileRemoving) {
  add_explosion(SPRITE_EXPLOSION, 0, 0, 10);
  add_explosion(SPRITE_POINTS, 1, 0, 47);  // expires in this update
  add_explosion(SPRITE_BOMB_EXPLOSION, 2, 0, 63);  // expires too
  add_explosion(SPRITE_UFO_EXPLOSION, 3, 0, 5);
  update_explosions();
  ASSERT_EQ(explosion_count, 2);
  EXPECT_EQ(explosions[0].pos.x, 0);
  EXPECT_EQ(explosions[0].age, 11);
  EXPECT_EQ(explosions[1].pos.x, 3);  // the last entry moved into the first freed slot
  EXPECT_EQ(explosions[1].age, 6);
}

// Removing the last slot moves nothing, and the earlier entry keeps x 1.
TEST_F(ObjectsTest, RemovingTheLastExplosionOnlyShortensTheList) {
  add_explosion(SPRITE_EXPLOSION, 1, 0);
  add_explosion(SPRITE_EXPLOSION, 2, 0);
  remove_explosion(1);
  ASSERT_EQ(explosion_count, 1);
  EXPECT_EQ(explosions[0].pos.x, 1);
  remove_explosion(0);
  EXPECT_EQ(explosion_count, 0);
}

// A full list drops the new explosion and leaves every entry alone; the mystery target's pop-up
// frame then lands on no other explosion.
TEST_F(ObjectsTest, SpawnIntoFullListIsDropped) {
  // 33 entries fill the list.
  for (int i = 0; i < 33; ++i) add_explosion(SPRITE_EXPLOSION, i, 7, i);
  spawn_explosion(SPRITE_BOMB_EXPLOSION, {100, 100});
  EXPECT_EQ(explosion_count, 33);
  add_enemy(KIND_MYSTERY, 60, 80);
  // Each destroy draws a new pop-up frame. Every entry must keep frame 0 and its age, so the
  // pop-up's frame is written to no existing slot.
  for (int attempt = 0; attempt < 3; ++attempt) {  // whatever points are drawn
    destroy_enemy(0);
    add_enemy(KIND_MYSTERY, 60, 80);
  }
  EXPECT_EQ(explosion_count, 33);
  for (int i = 0; i < 33; ++i) {
    EXPECT_EQ(explosions[i].sprite, SPRITE_EXPLOSION) << i;
    EXPECT_EQ(explosions[i].pos.x, i) << i;
    EXPECT_EQ(explosions[i].frame, 0) << i;
    EXPECT_EQ(explosions[i].age, i) << i;
  }
  EXPECT_GT(game.score, 0);  // the target still scores
}

struct ScoreCase {
  int16_t score, high_score, lives;
  int points;
  int16_t new_score, new_high_score, new_lives;
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.score << " plus " << c.points; }

class AddScore : public ObjectsTest, public ::testing::WithParamInterface<ScoreCase> {};

// add_score works on int16 values, so the sums wrap.
TEST_P(AddScore, WrapsAndAwardsOneShipAtTenThousand) {
  const ScoreCase c = GetParam();
  game.score = c.score;
  game.high_score = c.high_score;
  game.lives = c.lives;
  add_score(c.points);
  EXPECT_EQ(game.score, c.new_score);
  EXPECT_EQ(game.high_score, c.new_high_score);
  EXPECT_EQ(game.lives, c.new_lives);
}

// An extra ship comes only when the score crosses 10000 from below, so 20000 brings none. 32700 +
// 100 = 32800 wraps to 32800 - 65536 = -32736, which neither raises the high score nor awards a
// ship.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddScore,
    ::testing::Values(ScoreCase{9950, 10000, 2, 50, 10000, 10000, 3},    // reaches 10000: extra ship
                      ScoreCase{9999, 5000, 0, 800, 10799, 10799, 1},    // passes it
                      ScoreCase{10000, 12000, 2, 50, 10050, 12000, 2},   // already there: none
                      ScoreCase{19950, 0, 2, 50, 20000, 20000, 2},       // none at 20000
                      ScoreCase{500, 550, 1, 50, 550, 550, 1},           // equal: high score stays
                      ScoreCase{500, 550, 1, 100, 600, 600, 1},          // passes the high score
                      ScoreCase{32700, 32700, 2, 100, -32736, 32700, 2},  // wraps negative: no ship
                      ScoreCase{9990, 32700, 2, 50, 10040, 32700, 3}),    // after a wrap, again
    CaseName());

// The palette changes at ages 4, 8, ..., 108, which is 27 flashes, and no flash comes at 112,
// where the explosion is removed. The final (3 + 27) % 7 = 2 matches one step per flash, wrapping
// at 7.
TEST_F(ObjectsTest, ShipExplosionFlashesThePaletteTwentySevenTimes) {
  game.palette_scheme = 3;
  spawn_explosion(SPRITE_SHIP_EXPLOSION, {8, 40});
  std::vector<int> flash_ages;
  for (int age = 1; age <= 112; ++age) {
    const int16_t before = game.palette_scheme;
    update_explosions();
    if (game.palette_scheme != before) flash_ages.push_back(age);
  }
  std::vector<int> expected;
  for (int age = 4; age <= 108; age += 4) expected.push_back(age);
  EXPECT_EQ(flash_ages, expected);
  EXPECT_EQ(expected.size(), 27u);
  EXPECT_EQ(game.palette_scheme, (3 + 27) % 7);
}

}  // namespace
