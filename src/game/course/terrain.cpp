// The scrolling terrain: a ring of 29 pre-rendered column images, 8 field pixels wide. A column is
// rendered from sheet tiles once, when it enters at the right; afterwards only its place changes.
// Every eighth tick the leftmost column has left the field and is rebuilt as the newest one.
#include "game/course/course.h"
#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "platform/runtime.h"

namespace {

constexpr int LAST_TILE_ROW = 24;               // the playfield's tile rows are 0-24
constexpr int TILE_PIXELS = 2 * TILE;           // a tile row or column in canvas pixels
constexpr int TERRAIN_TOP = 2 * PLAYFIELD_TOP;  // canvas y of tile row 0
constexpr int COLUMNS_PER_SCHEME = 64;
constexpr int FIRST_GLYPH_EDGE = 33;            // floor edge codes from here on draw a font glyph, "A" first

// The column parity flips after every column built in sequence; stages 3-5 alternate their fill.
void flip_column_parity() { game.column_parity = static_cast<int16_t>(game.column_parity ^ 1); }

// A copy of the sheet rectangle (x, y)-(x + w - 1, y + h - 1) into tile row `row` of the
// destination column image.
void put_cell(int row, int x, int y, int w, int h) {
  put_image(sprite_sheet, 0, TILE_PIXELS * row, x, y, x + w - 1, y + h - 1);
}

// Draws tile t in tile row `row`. A tile number outside the tile table is error 9, and going on
// tile 0's cell is drawn.
void draw_tile(int t, int row) {
  if (t < 0 || t > tile_x.upper()) {
    raise_error(ERROR_SUBSCRIPT_OUT_OF_RANGE);
    t = 0;
  }
  put_cell(row, tile_x[t], tile_y[t], TILE_PIXELS, TILE_PIXELS);
}

// Draws the colour-0 font glyph of a floor edge code in place of a tile.
void draw_glyph_edge(int code, int row) {
  const SpriteInfo& font = sprites[SPRITE_FONT];
  const Point& origin = frames[font.first_frame + code - FIRST_GLYPH_EDGE];
  put_cell(row, origin.x, origin.y, font.width, font.height);
}

void draw_fill_rows(int fill_tile, int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) draw_tile(fill_tile, row);
}

}  // namespace

void init_terrain() {
  reset_column_parity();
  for (int i = 0; i < RING_LAST; ++i) {
    build_column(i, 0, 0, 20, 11, terrain_fill_tile());
    flip_column_parity();
  }
}

void scroll_tick() {
  game.frame_counter = static_cast<int16_t>(game.frame_counter + 1);
  if (scroll_sub_step() == 0) scroll_step();
  // The objects on and over the ground drift with it.
  for (int i = 0; i < enemy_count; ++i) enemies[i].obj.pos.x = static_cast<int16_t>(enemies[i].obj.pos.x - 1);
  for (int i = 0; i < explosion_count; ++i) explosions[i].pos.x = static_cast<int16_t>(explosions[i].pos.x - 1);
}

void scroll_step() {
  rotate_columns();
  read_next_column();
  flip_column_parity();
  game.columns_since_scheme = static_cast<int16_t>(game.columns_since_scheme + 1);
  if (game.columns_since_scheme == COLUMNS_PER_SCHEME) next_palette_scheme();
}

void rotate_columns() {
  const TerrainColumn leaving = columns[0];
  for (int i = 0; i < RING_LAST; ++i) columns[i] = columns[i + 1];
  columns[RING_LAST] = leaving;
}

void build_column(int i, int ceiling_rows, int ceiling_tile, int floor_row, int floor_tile, int fill_tile) {
  TerrainColumn& column = columns[i];
  set_dest(column.image);
  clear_screen();
  column.ceiling_rows = static_cast<int16_t>(ceiling_rows);
  column.floor_row = static_cast<int16_t>(floor_row);

  // Later drawings cover earlier ones: ceiling fill, ceiling edge, floor edge, floor fill.
  if (ceiling_tile > 0) {
    draw_fill_rows(fill_tile, 0, ceiling_rows - 1);
    if (ceiling_tile > 63) ceiling_tile -= 44;  // codes 64-71 are tiles 20-27
    draw_tile(ceiling_tile, ceiling_rows);
  }
  if (floor_tile >= FIRST_GLYPH_EDGE) {
    draw_glyph_edge(floor_tile, floor_row);
  } else {
    draw_tile(floor_tile, floor_row);
  }
  draw_fill_rows(fill_tile, floor_row + 1, LAST_TILE_ROW);

  set_dest(canvas);
}

int16_t terrain_fill_tile() {
  if (game.stage <= 2) return 14;
  return (game.column_parity & 1) == 0 ? 16 : 19;
}

void reset_column_parity() { game.column_parity = 0; }

void draw_terrain(int sub) {
  for (int i = 0; i <= RING_LAST; ++i) {
    put_image(columns[i].image, 2 * (TILE * i - sub), TERRAIN_TOP);
  }
}
