// A small world for the course and terrain tests, without start-up or the generated assets:
// the canvas, a screen, the 29 column images and a hand-made sprite sheet on which every terrain
// tile and every font glyph is one solid colour, so a column's pixels tell which tile was drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace course_world {

constexpr int TILE_COLOUR = 100;   // tile t is drawn in colour TILE_COLOUR + t (t = 0-27)
constexpr int GLYPH_COLOUR = 130;  // font frame 95 + g is drawn in colour GLYPH_COLOUR + g
constexpr int EMPTY = -1;

// Resets the headless runtime and the shared state, then makes the images and tables above.
void set_up();

// The tile number drawn in a tile row of ring element i (EMPTY for a blank row); a glyph edge
// reads as 1000 + its floor edge code.
int tile_in_row(int i, int row);

// One course record; the codes are stored doubled, as in the course file.
struct Record {
  int ceiling_rows = 0;
  int ceiling_code = 0;
  int floor_row = 20;
  int floor_code = 11;
  int object_row = 0;
  int object_type = 0;
};
using Stage = std::vector<Record>;

// The course bytes: the stages' records separated by 255, then one final byte.
std::string make_course(const std::vector<Stage>& stages);

// The terrain part of a stage (re)start: counter 0, level_pos at the stage's first record, the
// ring rebuilt, the first record read and one tick.
void start_stage(int stage);

}  // namespace course_world
