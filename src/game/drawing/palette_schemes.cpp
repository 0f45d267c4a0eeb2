// Palette schemes: four entries of the screen image's palette (the base colours) take the colours
// of one of eight palettes, read once from swatches on the sprite sheet. Nothing is redrawn: the
// next frame handed to the window shows the new colours.
#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "platform/runtime.h"

namespace {

constexpr int SCHEMES = 7;
constexpr int COLOURS_PER_PALETTE = 4;
// The swatch grid: 8 columns by 5 rows of sampled pixels, 4 sheet pixels apart. Row 0 holds the
// base colours' indices; rows 1-4 hold two palettes each, side by side.
constexpr int SWATCH_X = 127;
constexpr int SWATCH_Y = 97;
constexpr int SWATCH_PITCH = 4;
constexpr int SCREEN_IMAGE = 0;

int swatch_index(int column, int row) {
  return round_even(point_pixel(SWATCH_X + SWATCH_PITCH * column, SWATCH_Y + SWATCH_PITCH * row));
}

}  // namespace

void read_palette_schemes() {
  set_source(sprite_sheet);
  int n = 0;
  for (int row = 1; row <= 4; ++row) {
    for (int column = 0; column <= 7; ++column) {
      palettes(n / COLOURS_PER_PALETTE, n % COLOURS_PER_PALETTE) =
          get_palette_color(swatch_index(column, row), sprite_sheet);
      n += 1;
    }
  }
  for (int column = 0; column < COLOURS_PER_PALETTE; ++column) {
    base_colours[column] = static_cast<int16_t>(swatch_index(column, 0));
  }
}

void set_palette_scheme(int s) {
  // Written 0 to 3: where two base colours share an index, the higher-numbered one wins.
  for (int i = 0; i < COLOURS_PER_PALETTE; ++i) {
    set_palette_color(base_colours[i], palettes(scheme_palette[s], i), SCREEN_IMAGE);
  }
  game.palette_scheme = static_cast<int16_t>(s);
  game.columns_since_scheme = 0;
}

void next_palette_scheme() { set_palette_scheme((game.palette_scheme + 1) % SCHEMES); }
