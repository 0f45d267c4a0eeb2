/*
 * These functions build a miniature world for terrain tests and read back what the terrain code
 * drew. set_up must run first: it resets the runtime and makes the canvas, a screen, 29 cleared
 * column images and a sprite sheet whose tiles and glyphs are solid colours. tile_in_row decodes a
 * column's drawn colour back into a tile or glyph number, make_course encodes stages into course
 * bytes, and start_stage runs the terrain steps of a stage start.
 */
#include "support/course_world.h"

#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"

namespace course_world {

namespace {

constexpr int CELL = 16;
constexpr int GLYPH_FRAMES = 95;  // codes 33-127
constexpr int GLYPHS_PER_ROW = 28;

void fill_cell(int x, int y, int colour) { draw_line(x, y, x + CELL - 1, y + CELL - 1, colour); }

void make_sheet() {
  // The sheet is 28 cells wide. Row 0 holds the tiles, and rows 1-4 hold the 95 glyphs at 28 to a
  // row.
  sprite_sheet = new_image(GLYPHS_PER_ROW * CELL, 6 * CELL, 256);
  set_clear_color(0, sprite_sheet);
  set_dest(sprite_sheet);
  for (int t = 0; t <= tile_x.upper(); ++t) {
    tile_x[t] = static_cast<int16_t>(CELL * t);
    tile_y[t] = 0;
    // Tile colours 100-127 stay below GLYPH_COLOUR (130), so the two colour ranges never overlap.
    fill_cell(tile_x[t], tile_y[t], TILE_COLOUR + t);
  }
  sprites[SPRITE_FONT] = SpriteInfo{95, CELL, CELL, {}};
  for (int g = 0; g < GLYPH_FRAMES; ++g) {
    Point& origin = frames[95 + g];
    // Glyph g sits at column g % 28, row 1 + g / 28. For example, glyph 30 is at (32, 32) in
    // colour 160.
    origin = Point{static_cast<int16_t>(CELL * (g % GLYPHS_PER_ROW)), static_cast<int16_t>(CELL * (1 + g / GLYPHS_PER_ROW))};
    fill_cell(origin.x, origin.y, GLYPH_COLOUR + g);
  }
}

}  // namespace

void set_up() {
  headless::reset();
  canvas = new_image(448, 512, 256);
  set_screen(new_image(448, 512, 256));
  for (int i = 0; i <= 28; ++i) {
    columns[i].image = new_image(16, 512, 256);
    set_clear_color(0, columns[i].image);
  }
  make_sheet();
  set_dest(canvas);
}

int tile_in_row(int i, int row) {
  set_source(columns[i].image);
  // The centre pixel of the cell is sampled, at (8, 16·row + 8).
  const int colour = static_cast<int>(point_pixel(8, CELL * row + 8));
  if (colour == 0) return EMPTY;
  // Glyph colours are tested before tile colours because they are the higher range. Colour c maps
  // to character code 33 + (c − 130), so colour 130 reads as 1033.
  if (colour >= GLYPH_COLOUR) return 1000 + 33 + colour - GLYPH_COLOUR;
  return colour - TILE_COLOUR;
}

std::string make_course(const std::vector<Stage>& stages) {
  std::string bytes;
  for (size_t s = 0; s < stages.size(); ++s) {
    if (s > 0) bytes += static_cast<char>(255);
    for (const Record& r : stages[s]) {
      // With the Record defaults this writes 0, 0, 20, 22, 0, 0, because the two codes are
      // doubled.
      for (int b : {r.ceiling_rows, 2 * r.ceiling_code, r.floor_row, 2 * r.floor_code, r.object_row, r.object_type}) {
        bytes += static_cast<char>(b);
      }
    }
  }
  bytes += static_cast<char>(0);  // the final byte
  return bytes;
}

void start_stage(int stage) {
  enemy_count = 0;
  explosion_count = 0;
  game.stage = static_cast<int16_t>(stage);
  game.frame_counter = 0;
  // level_pos is taken from stage_start, so that table must already hold the stage's offset.
  game.level_pos = stage_start[stage];
  init_terrain();
  read_next_column();
  scroll_tick();
}

}  // namespace course_world
