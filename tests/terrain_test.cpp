// The terrain ring: the start columns, scrolling and its steps, building columns from edge and
// fill codes, drawing the ring, and the palette scheme's column count.
#include <gtest/gtest.h>

#include <vector>

#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/course_world.h"

using course_world::EMPTY;
using course_world::make_course;
using course_world::Record;
using course_world::Stage;
using course_world::tile_in_row;

namespace {

constexpr int GLYPH = 1000;  // tile_in_row's mark for a font glyph edge: GLYPH + its code

// Every test starts from a fresh course: stage 0 holds a record with floor row 15, floor code 2
// and object type 1 at row 10, then an empty record, and stages 1 to 5 hold one empty record each.
class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    course_world::set_up();
    Record first;
    first.floor_row = 15;
    first.floor_code = 2;
    first.object_row = 10;
    first.object_type = 1;
    level_data = make_course({{first, Record{}}, {Record{}}, {Record{}}, {Record{}}, {Record{}}, {Record{}}});
    find_stage_starts();
  }

  static int canvas_pixel(int x, int y) {
    // point_pixel reads from the source surface, so the source is pointed at the canvas first,
    // whatever an earlier call left there.
    set_source(canvas);
    return static_cast<int>(point_pixel(x, y));
  }

  // The tiles of rows 0-31 of a ring element.
  static std::vector<int> column_tiles(int i) {
    std::vector<int> tiles;
    for (int row = 0; row < 32; ++row) tiles.push_back(tile_in_row(i, row));
    return tiles;
  }
};

// Rows 0-31 of a column: EMPTY except where ranges of rows hold a tile.
struct Rows {
  int from, to, tile;
};
// Ranges include both ends, and a later range overwrites an earlier one.
std::vector<int> rows_of(std::initializer_list<Rows> drawn) {
  std::vector<int> tiles(32, EMPTY);
  for (const Rows& r : drawn) {
    for (int row = r.from; row <= r.to; ++row) tiles[row] = r.tile;
  }
  return tiles;
}

TEST_F(TerrainTest, StageStartLeavesFlatGroundAndTheFirstRecordEntering) {
  course_world::start_stage(0);
  EXPECT_EQ(game.frame_counter, 1);
  EXPECT_EQ(game.column_parity, 0);
  EXPECT_EQ(game.level_pos, 7);
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(columns[i].ceiling_rows, 0);
    EXPECT_EQ(columns[i].floor_row, 20);
    // Flat ground has edge tile 11 in row 20 and fill 14 in rows 21 to 24; rows 25 to 31 stay
    // EMPTY.
    EXPECT_EQ(column_tiles(i), rows_of({{20, 20, 11}, {21, 24, 14}})) << "element " << i;
  }
  // Element 28 is built from the first record: floor row 15 with code 2, filled down to row 24.
  EXPECT_EQ(columns[28].floor_row, 15);
  EXPECT_EQ(column_tiles(28), rows_of({{15, 15, 2}, {16, 24, 14}}));
  // The record's rocket was spawned at the right edge and has drifted with the first tick.
  ASSERT_EQ(enemy_count, 1);
  // Objects move one pixel left per tick, so the spawn x was 224.
  EXPECT_EQ(enemies[0].obj.pos.x, 223);
  EXPECT_EQ(enemies[0].obj.pos.y, 80);
}

TEST_F(TerrainTest, RingIsDrawnAtTheSubStepsOffset) {
  course_world::start_stage(0);
  // The arguments are element, ceiling rows, ceiling code, floor row, floor code and fill code, as
  // in the calls of the edge and fill test.
  build_column(0, 0, 0, 10, 11, 14);  // mark element 0 by a higher floor
  set_dest(canvas);
  // After start_stage the counter is 1, so the sub-step is 1 and element i starts at x 16 * i - 2:
  // element 0 covers -2 to 13, and element 28 starts at 446.
  draw_terrain(game.frame_counter & 7);

  const int tile11 = course_world::TILE_COLOUR + 11;
  // Tile row r covers y 80 + 16 * r to 80 + 16 * r + 15; each check looks 8 pixels down into the
  // row.
  const int element0_floor_y = 80 + 16 * 10 + 8;
  EXPECT_EQ(canvas_pixel(0, element0_floor_y), tile11);   // element 0 from canvas x -2
  EXPECT_EQ(canvas_pixel(13, element0_floor_y), tile11);
  EXPECT_EQ(canvas_pixel(14, element0_floor_y), 0);       // element 1 from x 14
  const int element28_floor_y = 80 + 16 * 15 + 8;
  EXPECT_EQ(canvas_pixel(445, element28_floor_y), 0);     // element 27 to x 445
  EXPECT_EQ(canvas_pixel(446, element28_floor_y), course_world::TILE_COLOUR + 2);  // element 28 from x 446
  EXPECT_EQ(canvas_pixel(447, element28_floor_y), course_world::TILE_COLOUR + 2);
  EXPECT_EQ(canvas_pixel(200, 80 + 16 * 20 + 8), tile11);  // the flat ground's edge in row 20
  EXPECT_EQ(canvas_pixel(200, 79), 0);                     // nothing above the playfield
}

TEST_F(TerrainTest, EveryEighthTickScrollsOneColumnAndEveryTickMovesTheObjects) {
  struct Case {
    int16_t counter_before;
    bool steps;
  };
  // A step happens when the incremented counter's low three bits are 0: 7 becomes 8 and steps, -2
  // becomes -1 and does not, and 32767 wraps to -32768, whose low three bits are 0.
  const Case cases[] = {{0, false}, {6, false}, {7, true}, {15, true}, {32767, true}, {-2, false}, {-1, true}};
  for (const Case& c : cases) {
    course_world::start_stage(0);
    game.frame_counter = c.counter_before;
    enemy_count = 1;
    enemies[0].obj.pos.x = 100;
    explosion_count = 1;
    explosions[0].pos.x = 50;
    std::vector<TerrainColumn> ring;
    for (int i = 0; i <= 28; ++i) ring.push_back(columns[i]);
    const int16_t level_pos = game.level_pos;

    scroll_tick();
    const std::string label = "counter " + std::to_string(c.counter_before);
    EXPECT_EQ(game.frame_counter, static_cast<int16_t>(c.counter_before + 1)) << label;
    EXPECT_EQ(game.level_pos, level_pos + (c.steps ? 6 : 0)) << label;
    EXPECT_EQ(enemies[0].obj.pos.x, 99) << label;
    EXPECT_EQ(explosions[0].pos.x, 49) << label;
    for (int i = 0; i <= 28; ++i) {
      // On a step the ring turns left by one: element i holds the former image of element i + 1,
      // and element 28 holds element 0's former image.
      const int from = c.steps ? (i + 1) % 29 : i;
      EXPECT_EQ(columns[i].image, ring[from].image) << label << " element " << i;
    }
    EXPECT_EQ(game.column_parity, c.steps ? 1 : 0) << label;
  }
}

TEST_F(TerrainTest, StagesThreeToFiveAlternateTheirFillTiles) {
  level_data = make_course(std::vector<Stage>(6, Stage(3, Record{})));
  find_stage_starts();
  for (int stage = 0; stage <= 5; ++stage) {
    course_world::start_stage(stage);
    const bool alternating = stage >= 3;
    for (int i = 0; i < 28; ++i) {
      // In stages 3 to 5 even elements are filled with 16 and odd ones with 19; earlier stages use
      // 14 throughout.
      const int fill = alternating ? (i % 2 == 0 ? 16 : 19) : 14;
      EXPECT_EQ(tile_in_row(i, 24), fill) << "stage " << stage << " element " << i;
    }
    EXPECT_EQ(tile_in_row(28, 24), alternating ? 16 : 14) << "stage " << stage;
    EXPECT_EQ(game.column_parity, 0);
    // The first column of the next scroll step also has parity 0; the one after it parity 1.
    for (int tick = 0; tick < 7; ++tick) scroll_tick();
    // Seven ticks take the counter from 1 to 8, which is one step; the eight ticks below reach 16,
    // the second step.
    EXPECT_EQ(tile_in_row(28, 24), alternating ? 16 : 14) << "stage " << stage;
    for (int tick = 0; tick < 8; ++tick) scroll_tick();
    EXPECT_EQ(tile_in_row(28, 24), alternating ? 19 : 14) << "stage " << stage;
  }
}

TEST_F(TerrainTest, EdgeAndFillCodesPickTheirTiles) {
  struct Case {
    const char* what;
    int ceiling_rows, ceiling_code, floor_row, floor_code;
    std::vector<int> tiles;
    int errors;
  };
  // Ceiling rows k put the ceiling edge in row k and fill 14 in rows 0 to k - 1, and ceiling code
  // 0 draws no ceiling. Ceiling codes 64 to 71 give tiles 20 to 27, while codes 0 to 27 give their
  // own tile. Floor codes 33 to 127 draw a font glyph. Any code outside these ranges draws tile 0,
  // and a floor edge in the same row replaces the ceiling edge.
  const Case cases[] = {
      {"rows without a ceiling code", 3, 0, 20, 11, rows_of({{20, 20, 11}, {21, 24, 14}}), 0},
      {"ceiling edge in row 0", 0, 5, 20, 11, rows_of({{0, 0, 5}, {20, 20, 11}, {21, 24, 14}}), 0},
      {"ceiling code 64", 2, 64, 20, 11, rows_of({{0, 1, 14}, {2, 2, 20}, {20, 20, 11}, {21, 24, 14}}), 0},
      {"ceiling code 71", 2, 71, 20, 11, rows_of({{0, 1, 14}, {2, 2, 27}, {20, 20, 11}, {21, 24, 14}}), 0},
      {"ceiling code 27", 1, 27, 20, 11, rows_of({{0, 0, 14}, {1, 1, 27}, {20, 20, 11}, {21, 24, 14}}), 0},
      {"floor in row 24", 0, 0, 24, 3, rows_of({{24, 24, 3}}), 0},
      {"floor code 0", 0, 0, 22, 0, rows_of({{22, 22, 0}, {23, 24, 14}}), 0},
      {"floor code 27", 0, 0, 22, 27, rows_of({{22, 22, 27}, {23, 24, 14}}), 0},
      {"floor glyph A", 0, 0, 20, 33, rows_of({{20, 20, GLYPH + 33}, {21, 24, 14}}), 0},
      {"floor glyph 0", 0, 0, 20, 59, rows_of({{20, 20, GLYPH + 59}, {21, 24, 14}}), 0},
      {"floor glyph 127", 0, 0, 20, 127, rows_of({{20, 20, GLYPH + 127}, {21, 24, 14}}), 0},
      {"floor over ceiling", 10, 3, 10, 11, rows_of({{0, 9, 14}, {10, 10, 11}, {11, 24, 14}}), 0},
      {"ceiling code 28", 1, 28, 20, 11, rows_of({{0, 0, 14}, {1, 1, 0}, {20, 20, 11}, {21, 24, 14}}), 1},
      {"ceiling code 63", 1, 63, 20, 11, rows_of({{0, 0, 14}, {1, 1, 0}, {20, 20, 11}, {21, 24, 14}}), 1},
      {"ceiling code 72", 1, 72, 20, 11, rows_of({{0, 0, 14}, {1, 1, 0}, {20, 20, 11}, {21, 24, 14}}), 1},
      {"floor code 28", 0, 0, 20, 28, rows_of({{20, 20, 0}, {21, 24, 14}}), 1},
      {"floor code 32", 0, 0, 20, 32, rows_of({{20, 20, 0}, {21, 24, 14}}), 1},
  };
  for (const Case& c : cases) {
    headless::clear_error_log();
    build_column(28, c.ceiling_rows, c.ceiling_code, c.floor_row, c.floor_code, 14);
    EXPECT_EQ(column_tiles(28), c.tiles) << c.what;
    EXPECT_EQ(columns[28].ceiling_rows, c.ceiling_rows) << c.what;
    EXPECT_EQ(columns[28].floor_row, c.floor_row) << c.what;
    // Each invalid code logs error 9 exactly once; the log is cleared for each case, so counts do
    // not carry over between cases.
    EXPECT_EQ(headless::error_log(), std::vector<int>(c.errors, 9)) << c.what;
  }
}

TEST_F(TerrainTest, BuildingAColumnLeavesTheCanvasAsTheDrawingTarget) {
  // The column is rendered into the element's own image, yet the canvas is the drawing target
  // afterwards: the line lands on the canvas, and element 5's row 0 stays empty.
  build_column(5, 0, 0, 20, 11, 14);
  draw_line(0, 0, 0, 0, 77);
  EXPECT_EQ(canvas_pixel(0, 0), 77);
  EXPECT_EQ(tile_in_row(5, 0), EMPTY);
}

TEST_F(TerrainTest, PaletteSchemeAdvancesAtTheSixtyFourthColumn) {
  course_world::start_stage(0);
  game.palette_scheme = 2;
  // columns_since_scheme counts scroll steps; the step that would make it 64 resets it to 0 and
  // advances palette_scheme, here from 2 to 3.
  game.columns_since_scheme = 62;
  scroll_step();
  EXPECT_EQ(game.columns_since_scheme, 63);
  EXPECT_EQ(game.palette_scheme, 2);
  scroll_step();
  EXPECT_EQ(game.columns_since_scheme, 0);
  EXPECT_EQ(game.palette_scheme, 3);
}

TEST_F(TerrainTest, ElementTwentyNineIsNeverTouched) {
  course_world::start_stage(5);
  // 800 ticks are 100 scroll steps, and after them element 29 keeps its zeroed fields and no error
  // has been logged.
  for (int tick = 0; tick < 8 * 100; ++tick) scroll_tick();
  EXPECT_EQ(columns[29].image, 0);
  EXPECT_EQ(columns[29].ceiling_rows, 0);
  EXPECT_EQ(columns[29].floor_row, 0);
  EXPECT_TRUE(headless::error_log().empty());
}

}  // namespace
