// The sprite table and the frame table: where every picture lies on the sprite sheet.
// Sizes, origins and steps are given in field pixels; the sheet is drawn at twice that.
#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"

namespace {

// A run of frames: origin, count and step, in field pixels.
struct FrameRun {
  int x, y, n, dx, dy;
};

// One sprite of the sheet: its size in field pixels, its hit box (the whole sprite when
// `whole_box`), and the runs that hold its frames, in order; unused runs are empty.
struct SpriteDefinition {
  int id, w, h;
  bool whole_box;
  int bx, by, bw, bh;
  FrameRun runs[4];
};

constexpr bool WHOLE = true;
constexpr bool BOXED = false;

// In the order in which their frames follow one another in the frame table.
constexpr SpriteDefinition SPRITE_DEFINITIONS[] = {
    {SPRITE_SHIP, 32, 16, BOXED, 6, 2, 26, 12, {{1, 7, 4, 0, 18}}},
    {SPRITE_SHIP_EXPLOSION, 32, 16, WHOLE, 0, 0, 0, 0, {{69, 7, 4, 0, 18}}},
    {SPRITE_BOMB, 16, 16, BOXED, 6, 6, 4, 4, {{103, 7, 5, 0, 18}}},
    {SPRITE_BOMB_EXPLOSION, 16, 16, WHOLE, 0, 0, 0, 0, {{121, 7, 4, 0, 18}}},
    {SPRITE_UFO_EXPLOSION, 16, 16, WHOLE, 0, 0, 0, 0, {{139, 7, 4, 0, 18}}},
    {KIND_FIREBALL, 16, 16, BOXED, 0, 3, 16, 10, {{157, 7, 4, 0, 18}}},
    {SPRITE_RESERVE_SHIP, 16, 8, WHOLE, 0, 0, 0, 0, {{1, 78, 1, 0, 0}}},
    {SPRITE_LOOP_FLAG, 8, 8, WHOLE, 0, 0, 0, 0, {{19, 78, 1, 0, 0}}},
    {KIND_UFO, 16, 16, BOXED, 2, 4, 12, 8, {{121, 79, 1, 0, 0}}},
    {KIND_ROCKET, 16, 16, BOXED, 4, 0, 8, 16, {{1, 97, 3, 0, 18}}},
    {KIND_BASE, 16, 16, BOXED, 0, 0, 16, 16, {{37, 97, 3, 0, 18}}},
    {SPRITE_POINTS, 16, 16, WHOLE, 0, 0, 0, 0, {{73, 97, 3, 0, 18}}},
    {KIND_MYSTERY, 16, 16, BOXED, 0, 0, 16, 16, {{91, 97, 1, 0, 0}}},
    {KIND_FUEL_TANK, 16, 16, BOXED, 0, 0, 16, 16, {{91, 115, 1, 0, 0}}},
    {SPRITE_EXPLOSION, 16, 16, WHOLE, 0, 0, 0, 0, {{109, 97, 3, 0, 18}, {91, 133, 1, 0, 0}}},
    {SPRITE_TILES, 8, 8, WHOLE, 0, 0, 0, 0, {{1, 151, 17, 10, 0}, {1, 161, 17, 10, 0}}},
    {SPRITE_FUEL_GAUGE, 8, 8, WHOLE, 0, 0, 0, 0, {{1, 171, 9, 10, 0}}},
    // Six stage labels, then two bar segments.
    {SPRITE_STAGE_BAR, 32, 8, WHOLE, 0, 0, 0, 0,
     {{1, 191, 1, 0, 0}, {1, 181, 4, 32, 0}, {35, 191, 1, 0, 0}, {131, 181, 2, 34, 0}}},
    // The laser shot is the colour-0 "." glyph, defined once more just before the font's frames.
    {SPRITE_LASER, 8, 8, BOXED, 3, 3, 2, 2, {{181, 201, 1, 0, 0}}},
};

constexpr int FONT_COLOURS = 5;
constexpr int FONT_COLOUR_PITCH = 30;  // field pixels between two colours' glyph blocks

// One colour's 41 glyphs, in the order of the font string, from three rows of the sheet.
void add_font_frames(int16_t& next_frame, int colour) {
  const int top = 201 + FONT_COLOUR_PITCH * colour;
  add_frames(next_frame, 91, top, 9, 9, 0);       // "A" to "I"
  add_frames(next_frame, 1, top + 9, 17, 9, 0);   // "J" to "Z"
  add_frames(next_frame, 1, top, 10, 9, 0);       // "0" to "9"
  add_frames(next_frame, 1, top + 19, 1, 9, 0);   // "?"
  add_frames(next_frame, 172, top, 2, 9, 0);      // "c" and "."
  add_frames(next_frame, 154, top + 9, 2, 9, 0);  // "-" and " "
}

}  // namespace

void define_sprites() {
  int16_t next = 0;
  for (const SpriteDefinition& d : SPRITE_DEFINITIONS) {
    if (d.whole_box) {
      define_sprite(d.id, next, d.w, d.h);
    } else {
      define_sprite_with_box(d.id, next, d.w, d.h, d.bx, d.by, d.bw, d.bh);
    }
    for (const FrameRun& run : d.runs) add_frames(next, run.x, run.y, run.n, run.dx, run.dy);
  }
  define_sprite(SPRITE_FONT, next, 8, 8);
  for (int colour = 0; colour < FONT_COLOURS; ++colour) add_font_frames(next, colour);
}

void set_sprite_info(int id, int first_frame, int w, int h) {
  SpriteInfo& info = sprites[id];
  info.first_frame = static_cast<int16_t>(first_frame);
  info.width = static_cast<int16_t>(2 * w);
  info.height = static_cast<int16_t>(2 * h);
}

void define_sprite(int id, int first_frame, int w, int h) {
  set_sprite_info(id, first_frame, w, h);
  set_box(sprites[id].box, 0, 0, w, h);
}

void define_sprite_with_box(int id, int first_frame, int w, int h, int bx, int by, int bw, int bh) {
  set_sprite_info(id, first_frame, w, h);
  set_box(sprites[id].box, bx, by, bw, bh);
}

void add_frames(int16_t& next_frame, int x, int y, int n, int dx, int dy) {
  for (int k = 1; k <= n; ++k) {
    frames[next_frame] = {static_cast<int16_t>(2 * x), static_cast<int16_t>(2 * y)};
    x += dx;
    y += dy;
    next_frame += 1;
  }
}

void set_box(HitBox& box, int x, int y, int w, int h) {
  box.x = static_cast<int16_t>(x);
  box.y = static_cast<int16_t>(y);
  box.w = static_cast<int16_t>(w);
  box.h = static_cast<int16_t>(h);
  box.cx = static_cast<int16_t>(round_even(x + w / 2.0));
  box.cy = static_cast<int16_t>(round_even(y + h / 2.0));
}
