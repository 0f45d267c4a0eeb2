// The shared state's numeric conventions and init_object.
#include <gtest/gtest.h>

#include "game/game_state/game_state.h"

namespace {

// Ties round to the even neighbour (1.5 and 2.5 both give 2, -2.5 gives -2), while int_part takes
// the floor, so -0.5 has integer part -1 and -1.2 rounds to -1 but has integer part -2.
TEST(Numbers, FractionsRoundToEvenAndTheIntegerPartIsTheFloor) {
  struct Case {
    double value;
    int rounded, integer_part;
  };
  for (const Case c : {Case{0.5, 0, 0}, Case{1.5, 2, 1}, Case{2.5, 2, 2}, Case{3.5, 4, 3},
                       Case{-0.5, 0, -1}, Case{-2.5, -2, -3}, Case{-1.2, -1, -2}}) {
    EXPECT_EQ(round_even(c.value), c.rounded) << c.value;
    EXPECT_EQ(int_part(c.value), c.integer_part) << c.value;
  }
}

TEST(Numbers, SixteenBitFieldsWrap) {
  clear_shared_state();
  // Starting at the largest 16-bit value means one more point wraps the score to the smallest one.
  game.score = 32767;
  game.score += 1;
  EXPECT_EQ(game.score, -32768);
  // 32777 is out of 16-bit range, so the cast wraps it to 32777 - 65536 = -32759.
  game.level_pos = static_cast<int16_t>(32767 + 10);
  EXPECT_EQ(game.level_pos, -32759);
  // truth gives -1 for true and 0 for false, not 1 and 0.
  EXPECT_EQ(truth(3 > 2), -1);
  EXPECT_EQ(truth(2 > 3), 0);
}

TEST(InitObject, SetsSpritePositionFrameAndAgeOnly) {
  clear_shared_state();
  // Every field starts non-zero, including launched, so the test shows which fields init_object
  // overwrites and which it leaves alone.
  enemies[3] = {{KIND_FUEL_TANK, {1, 2}, 4, 55}, TRUE};
  init_object(enemies[3].obj, KIND_ROCKET, 200, -7);
  EXPECT_EQ(enemies[3].obj.sprite, KIND_ROCKET);
  EXPECT_EQ(enemies[3].obj.pos.x, 200);
  EXPECT_EQ(enemies[3].obj.pos.y, -7);
  EXPECT_EQ(enemies[3].obj.frame, 0);
  EXPECT_EQ(enemies[3].obj.age, 0);
  EXPECT_EQ(enemies[3].launched, TRUE) << "the spawner sets it, not init_object";
}

TEST(SharedState, StartsZeroWithEveryArrayAtItsBounds) {
  // A scalar, one name and the course data are dirtied first, so the test shows that
  // clear_shared_state really resets them.
  game.state = 4;
  rank_names[10] = "X";
  level_data = "abc";
  clear_shared_state();
  EXPECT_EQ(game.state, 0);
  EXPECT_EQ(rank_names[10], "");
  EXPECT_TRUE(level_data.empty());
  // Pins each array's upper() bound, so a change to any array's size fails here.
  EXPECT_EQ(sprites.upper(), 64);
  EXPECT_EQ(stage_start.upper(), 6);
  EXPECT_EQ(columns.upper(), 29);
  EXPECT_EQ(projectiles.upper(), 32);
  EXPECT_EQ(enemies.upper(), 64);
  EXPECT_EQ(explosions.upper(), 32);
  EXPECT_EQ(frames.upper(), 320);
  EXPECT_EQ(sounds.upper(), 8);
  EXPECT_EQ(high_scores.upper(), 10);
  EXPECT_EQ(score_table_texts.upper(), 6);
  EXPECT_EQ(tile_x.upper(), 27);
  EXPECT_EQ(scheme_palette.upper(), 7);
  EXPECT_EQ(death_frames.upper(), 7);
  EXPECT_EQ(base_colours.upper(), 4);
}

}  // namespace
