// The head-up display: the score lines and stage bar above the playfield, the fuel gauge, reserve
// ships and loop flags below it. Drawn from scratch every frame; it keeps no state.
#include <algorithm>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

constexpr int STAGE_COUNT = BASE_STAGE + 1;
constexpr int STAGE_BAR_AHEAD = 6;    // frame of a bar segment for a stage not reached yet
constexpr int STAGE_BAR_REACHED = 7;  // frame of a bar segment for a stage reached
constexpr int UNITS_PER_CELL = 8;
constexpr int GAUGE_CELLS = FULL_FUEL / UNITS_PER_CELL;  // 14

void draw_stage_bar() {
  for (int i = 0; i < STAGE_COUNT; ++i) {
    const int x = 32 * i + 16;
    draw_sprite(SPRITE_STAGE_BAR, i, x, 24);  // the label of stage i
    draw_sprite(SPRITE_STAGE_BAR, i <= game.stage ? STAGE_BAR_REACHED : STAGE_BAR_AHEAD, x, 32);
  }
}

void draw_fuel_gauge() {
  for (int i = 0; i < GAUGE_CELLS; ++i) {
    const int units = std::clamp(player.fuel - UNITS_PER_CELL * i, 0, UNITS_PER_CELL);
    draw_sprite(SPRITE_FUEL_GAUGE, UNITS_PER_CELL - units, 8 * (i + 8), 240);
  }
}

}  // namespace

std::string decimal_text(int16_t value) { return std::to_string(value); }

void draw_text_ending_at(int last_column, int y, const std::string& text, int colour) {
  draw_text(last_column + 1 - static_cast<int>(text.size()), y, text, colour);
}

void draw_hud() {
  // The top band stops at canvas row 78: row 79, just above the playfield, keeps what was drawn there.
  draw_line(0, 0, 447, 78, 0);
  draw_line(0, 480, 447, 511, 0);
  draw_scores();
  draw_stage_bar();
  draw_text(3, 30, "FUEL", 3);
  for (int i = 0; i < game.lives; ++i) draw_sprite(SPRITE_RESERVE_SHIP, 0, 16 * i, 248);
  // Flags fill the bottom row from the right; those past the left edge are clipped away.
  for (int i = 0; i < game.loop_count; ++i) draw_sprite(SPRITE_LOOP_FLAG, 0, 8 * (27 - i), 248);
  draw_fuel_gauge();
}

void draw_scores() {
  draw_text(3, 0, "1UP", 0);
  draw_text(9, 0, "HIGH SCORE", 0);
  draw_text_ending_at(6, 1, decimal_text(game.score), 3);
  draw_text_ending_at(16, 1, decimal_text(game.high_score), 3);
}
