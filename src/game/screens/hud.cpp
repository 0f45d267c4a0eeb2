// The head-up display: the score lines and stage bar above the playfield, the fuel gauge, reserve
// ships and loop flags below it. Drawn from scratch every frame; it keeps no state.
#include <algorithm>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

// Sprites are placed in field pixels, texts in cells of one tile (columns 0-27, rows 0-31).
constexpr int LAST_COLUMN = 27;

// Above the playfield: a label for each stage, and under it the stage's bar segment.
constexpr int STAGE_COUNT = BASE_STAGE + 1;
constexpr int STAGE_BAR_LEFT = 16;    // field x of stage 0
constexpr int STAGE_BAR_PITCH = 32;   // from one stage to the next
constexpr int STAGE_LABEL_Y = 24;
constexpr int STAGE_SEGMENT_Y = 32;
constexpr int STAGE_BAR_AHEAD = 6;    // frame of a bar segment for a stage not reached yet
constexpr int STAGE_BAR_REACHED = 7;  // frame of a bar segment for a stage reached

// Below it: the fuel gauge in row 30 after its label, reserve ships and loop flags in row 31.
constexpr int FUEL_ROW = 30;
constexpr int GAUGE_COLUMN = 8;  // the gauge's first cell
constexpr int UNITS_PER_CELL = 8;
constexpr int GAUGE_CELLS = FULL_FUEL / UNITS_PER_CELL;  // 14
constexpr int BOTTOM_ROW = 31;
constexpr int RESERVE_SHIP_PITCH = 2 * TILE;  // a reserve ship is two tiles wide

// The bands cleared every frame, in canvas rows, to index 0. The top one stops at row 78: row 79,
// just above the playfield, keeps what was drawn there.
constexpr int TOP_BAND_LAST_ROW = 78;
constexpr int BOTTOM_BAND_FIRST_ROW = 480;

void draw_stage_bar() {
  for (int i = 0; i < STAGE_COUNT; ++i) {
    const int x = STAGE_BAR_PITCH * i + STAGE_BAR_LEFT;
    draw_sprite(SPRITE_STAGE_BAR, i, x, STAGE_LABEL_Y);  // the label of stage i
    draw_sprite(SPRITE_STAGE_BAR, i <= game.stage ? STAGE_BAR_REACHED : STAGE_BAR_AHEAD, x, STAGE_SEGMENT_Y);
  }
}

void draw_fuel_gauge() {
  for (int i = 0; i < GAUGE_CELLS; ++i) {
    const int units = std::clamp(player.fuel - UNITS_PER_CELL * i, 0, UNITS_PER_CELL);
    draw_sprite(SPRITE_FUEL_GAUGE, UNITS_PER_CELL - units, TILE * (GAUGE_COLUMN + i), TILE * FUEL_ROW);
  }
}

}  // namespace

std::string decimal_text(int16_t value) { return std::to_string(value); }

void draw_text_ending_at(int last_column, int y, const std::string& text, int colour) {
  draw_text(last_column + 1 - static_cast<int>(text.size()), y, text, colour);
}

void draw_hud() {
  draw_line(0, 0, CANVAS_WIDTH - 1, TOP_BAND_LAST_ROW, 0);
  draw_line(0, BOTTOM_BAND_FIRST_ROW, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, 0);
  draw_scores();
  draw_stage_bar();
  draw_text(3, FUEL_ROW, "FUEL", 3);
  for (int i = 0; i < game.lives; ++i) draw_sprite(SPRITE_RESERVE_SHIP, 0, RESERVE_SHIP_PITCH * i, TILE * BOTTOM_ROW);
  // Flags fill the bottom row from the right; those past the left edge are clipped away.
  for (int i = 0; i < game.loop_count; ++i) {
    draw_sprite(SPRITE_LOOP_FLAG, 0, TILE * (LAST_COLUMN - i), TILE * BOTTOM_ROW);
  }
  draw_fuel_gauge();
}

void draw_scores() {
  draw_text(3, 0, "1UP", 0);
  draw_text(9, 0, "HIGH SCORE", 0);
  draw_text_ending_at(6, 1, decimal_text(game.score), 3);
  draw_text_ending_at(16, 1, decimal_text(game.high_score), 3);
}
