// Sprites and text: each picture is one 1:1 copy of a frame of the sprite sheet onto the current
// destination (the canvas), the sheet's index 0 left out so that pictures overlay.
#include <string_view>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "platform/runtime.h"

namespace {

// The font's glyphs in frame order within a colour; the last one is a space.
constexpr std::string_view FONT = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?c.- ";
constexpr int FONT_GLYPHS = 41;

// Copies frame `frame` of sprite `id` with its top-left corner at canvas point (cx, cy). The frame
// is not checked against the sprite's own run: a frame past it takes the table's next entries.
void copy_frame(int id, int frame, int cx, int cy) {
  const SpriteInfo& info = sprites[id];
  const int16_t index = static_cast<int16_t>(info.first_frame + frame);
  const Point origin = frames[index];
  put_image(sprite_sheet, cx, cy, origin.x, origin.y, origin.x + info.width - 1,
            origin.y + info.height - 1);
}

}  // namespace

void draw_object(const GameObject& obj, int y_offset) {
  copy_frame(obj.sprite, obj.frame, 2 * obj.pos.x, 2 * (y_offset + obj.pos.y));
}

void draw_sprite(int id, int frame, int x, int y) { copy_frame(id, frame, 2 * x, 2 * y); }

void draw_text(int x, int y, const std::string& text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ') continue;  // a space leaves its cell as it is
    // A character the font lacks takes glyph position 0: the frame just before its colour's block.
    const size_t found = FONT.find(ch);
    const int position = found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
    const int cell_x = static_cast<int>(x + i);
    draw_sprite(SPRITE_FONT, colour * FONT_GLYPHS + position - 1, static_cast<int16_t>(TILE * cell_x),
                static_cast<int16_t>(TILE * y));
  }
}
