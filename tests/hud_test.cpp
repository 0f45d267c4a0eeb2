// The head-up display: bands, stage bar, fuel gauge, reserve ships, loop flags and score lines.
#include <gtest/gtest.h>

#include <vector>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "support/canvas_probe.h"
#include "support/game_harness.h"

namespace {

using probe::drawn;
using probe::Pixels;

// folder_ is built with the fixture, before SetUp, so each test boots into its own fresh game
// folder.
class HudTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness::boot()); }

  harness::GameFolder folder_;
};

// The HUD is drawn over two different backgrounds: where the results match, the HUD cleared that
// area itself rather than drawing over what lay beneath.
TEST_F(HudTest, ClearsBothBandsButLeavesRowAboveThePlayfield) {
  game.lives = 3;
  game.loop_count = 2;
  player.fuel = 50;
  const int star = 9;  // stands in for whatever the star field and the objects left
  const Pixels over_stars = drawn(draw_hud, star);
  const Pixels over_black = drawn(draw_hud, 0);
  // The top band is 79 pixel rows deep, and the bottom one covers rows 480 to 511, both across the
  // full 448-pixel width.
  EXPECT_TRUE(probe::same_area(over_stars, over_black, 0, 0, 448, 79));     // top band, rows 0-78
  EXPECT_TRUE(probe::same_area(over_stars, over_black, 0, 480, 448, 32));   // bottom band
  // Drawing nothing over the same background gives the reference for the rows the HUD must leave
  // alone.
  const Pixels untouched = drawn([] {}, star);
  EXPECT_TRUE(probe::same_area(over_stars, untouched, 0, 79, 448, 401));    // row 79 and the playfield
}

TEST_F(HudTest, FuelGaugeShowsEightUnitsACell) {
  struct Case {
    int fuel;
    std::vector<int> frames;  // cells 0-13
  };
  // The frame index counts the units missing from a cell: 112 = 14 * 8 shows every cell full, 20 =
  // 8 + 8 + 4 leaves cell 2 at frame 4, and 105 = 13 * 8 + 1 leaves the last cell at frame 7.
  const Case cases[] = {
      {112, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
      {20, {0, 0, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
      {105, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
  };
  for (const Case& c : cases) {
    player.fuel = static_cast<int16_t>(c.fuel);
    const Pixels hud = drawn(draw_hud);
    for (int i = 0; i < 14; ++i) {
      // Cell i sits 8 units right of cell i - 1, with cell 0 at x 64.
      EXPECT_TRUE(probe::shows_sprite(hud, SPRITE_FUEL_GAUGE, c.frames[i], 8 * (i + 8), 240))
          << "fuel " << c.fuel << ", cell " << i;
    }
  }
  // The check above means something only if full, half and empty cells look different.
  EXPECT_FALSE(probe::same_canvas(drawn([] { draw_sprite(SPRITE_FUEL_GAUGE, 0, 0, 0); }),
                                  drawn([] { draw_sprite(SPRITE_FUEL_GAUGE, 8, 0, 0); })));
  // A half cell must also differ from an empty one, or the frame-4 case above would pass by
  // chance.
  EXPECT_FALSE(probe::same_canvas(drawn([] { draw_sprite(SPRITE_FUEL_GAUGE, 4, 0, 0); }),
                                  drawn([] { draw_sprite(SPRITE_FUEL_GAUGE, 8, 0, 0); })));
}

// Stage 0 lights only segment 0 and stage 5 lights all six: segment i shows frame 7 once stage i
// is reached and frame 6 before that.
TEST_F(HudTest, StageBarShowsTheStagesReached) {
  for (int stage : {0, 5}) {
    game.stage = static_cast<int16_t>(stage);
    const Pixels hud = drawn(draw_hud);
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(probe::shows_sprite(hud, SPRITE_STAGE_BAR, i, 32 * i + 16, 24)) << "label " << i;
      const int segment = i <= stage ? 7 : 6;
      EXPECT_TRUE(probe::shows_sprite(hud, SPRITE_STAGE_BAR, segment, 32 * i + 16, 32))
          << "stage " << stage << ", segment " << i;
    }
  }
  // The segment check above only means something if frames 6 and 7 look different.
  EXPECT_FALSE(probe::same_canvas(drawn([] { draw_sprite(SPRITE_STAGE_BAR, 6, 0, 0); }),
                                  drawn([] { draw_sprite(SPRITE_STAGE_BAR, 7, 0, 0); })));
}

// With no lives and no loop flags the bottom row must stay blank, which proves the ships and flags
// below come from these counters.
TEST_F(HudTest, BottomRowHoldsShipsFromTheLeftAndFlagsFromTheRight) {
  game.lives = 0;
  game.loop_count = 0;
  const Pixels blank = drawn([] {});
  EXPECT_TRUE(probe::same_area(drawn(draw_hud), blank, 0, 496, 448, 16)) << "nothing on row 31";

  game.lives = 3;
  game.loop_count = 2;
  const Pixels hud = drawn(draw_hud);
  // Three lives give three ships, 16 units apart from the left edge; two loops give two flags,
  // from x 216 leftward in steps of 8.
  for (int x : {0, 16, 32}) EXPECT_TRUE(probe::shows_sprite(hud, SPRITE_RESERVE_SHIP, 0, x, 248)) << x;
  for (int x : {216, 208}) EXPECT_TRUE(probe::shows_sprite(hud, SPRITE_LOOP_FLAG, 0, x, 248)) << x;
  // Pixel columns 96 to 415 of the bottom row stay empty between the ships and the flags.
  EXPECT_TRUE(probe::same_area(hud, blank, 96, 496, 320, 16)) << "nothing between them";
  EXPECT_TRUE(probe::shows_text(hud, 3, 30, "FUEL", 3));
}

TEST_F(HudTest, ScoresEndInColumnsSixAndSixteen) {
  struct Case {
    int16_t score, high_score;
    const char* score_text;
    const char* high_text;
  };
  // The int16 extremes show that the sign and all five digits fit in the fields.
  const Case cases[] = {
      {0, 10000, "0", "10000"},
      {-32768, -32768, "-32768", "-32768"},
      {32767, -1, "32767", "-1"},
  };
  for (const Case& c : cases) {
    game.score = c.score;
    game.high_score = c.high_score;
    const std::string score = c.score_text, high = c.high_text;
    const Pixels lines = drawn(draw_scores);
    EXPECT_TRUE(probe::shows_text(lines, 3, 0, "1UP", 0));
    EXPECT_TRUE(probe::shows_text(lines, 9, 0, "HIGH SCORE", 0));
    // The row holds exactly the two numbers, padded with empty cells on the left.
    EXPECT_TRUE(probe::shows_text(lines, 0, 1, std::string(7 - score.size(), ' ') + score, 3));
    // The high score is padded to 10 cells from column 7, so it ends in column 16; the 11 blank
    // cells after it check that nothing else is on the row.
    EXPECT_TRUE(probe::shows_text(lines, 7, 1, std::string(10 - high.size(), ' ') + high + "           ", 3));
  }
}

// No padding and no plus sign: the HUD test above does the alignment itself.
TEST(DecimalText, WritesSignAndDigitsOnly) {
  EXPECT_EQ(decimal_text(0), "0");
  EXPECT_EQ(decimal_text(80), "80");
  EXPECT_EQ(decimal_text(-32768), "-32768");
  EXPECT_EQ(decimal_text(32767), "32767");
}

}  // namespace
