// The 80 x 25 text screen in the window: its rows drawn into pixels on the window thread.
//
// The character shapes come from stb_easy_font (5 x 7 strokes with 2 rows of descender), widened
// by one pixel for a bold, readable stroke and doubled in height to fill the 8 x 16 cells.
#include <array>

#include <stb/stb_easy_font.h>

#include "platform/window/window_runtime.h"

namespace {

constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;
constexpr uint32_t INK = 0xFFAAAAAA;    // light grey
constexpr uint32_t PAPER = 0xFF000000;  // black

// One character cell: a bit a pixel, bit 7 the leftmost column, a byte a row.
using Glyph = std::array<uint8_t, CELL_HEIGHT>;

// The easy font's strokes of one character as 9 rows of 5-pixel masks (bit 4 leftmost).
std::array<uint8_t, 9> stroke_rows(char c) {
  std::array<uint8_t, 9> rows{};
  char text[2] = {c, 0};
  static char quads[4096];
  const int count = stb_easy_font_print(0, 0, text, nullptr, quads, sizeof quads);
  constexpr int VERTEX_BYTES = 16;  // x, y, z as floats, then 4 colour bytes
  for (int q = 0; q < count; ++q) {
    const auto* corner0 = reinterpret_cast<const float*>(quads + (q * 4) * VERTEX_BYTES);
    const auto* corner2 = reinterpret_cast<const float*>(quads + (q * 4 + 2) * VERTEX_BYTES);
    for (int y = static_cast<int>(corner0[1]); y < static_cast<int>(corner2[1]); ++y) {
      for (int x = static_cast<int>(corner0[0]); x < static_cast<int>(corner2[0]); ++x) {
        if (y >= 0 && y < 9 && x >= 0 && x < 5) rows[y] |= static_cast<uint8_t>(0x10 >> x);
      }
    }
  }
  return rows;
}

// Cell rows: one blank row on top, the 7 rows above the baseline doubled, the descender in the last.
Glyph make_glyph(char c) {
  const auto strokes = stroke_rows(c);
  Glyph glyph{};
  auto widen = [](uint8_t mask) { return static_cast<uint8_t>((mask | mask >> 1) << 2); };  // 6 columns, from column 1
  for (int r = 0; r < 7; ++r) glyph[1 + 2 * r] = glyph[2 + 2 * r] = widen(strokes[r]);
  glyph[15] = widen(static_cast<uint8_t>(strokes[7] | strokes[8]));
  return glyph;
}

const Glyph& glyph_of(unsigned char c) {
  static const auto glyphs = [] {
    std::array<Glyph, 256> all{};
    for (int c = 33; c < 127; ++c) all[c] = make_glyph(static_cast<char>(c));
    return all;
  }();
  return glyphs[c];
}

}  // namespace

namespace win {

void render_text_screen(const std::vector<std::string>& rows, std::vector<uint32_t>& pixels) {
  pixels.assign(static_cast<size_t>(TEXT_WIDTH) * TEXT_HEIGHT, PAPER);
  for (int row = 0; row < static_cast<int>(rows.size()) && row < rt::TEXT_ROWS; ++row) {
    for (int column = 0; column < static_cast<int>(rows[row].size()) && column < rt::TEXT_COLUMNS; ++column) {
      const Glyph& glyph = glyph_of(static_cast<unsigned char>(rows[row][column]));
      uint32_t* cell = &pixels[static_cast<size_t>(row) * CELL_HEIGHT * TEXT_WIDTH + column * CELL_WIDTH];
      for (int y = 0; y < CELL_HEIGHT; ++y) {
        for (int x = 0; x < CELL_WIDTH; ++x) {
          if (glyph[y] & (0x80 >> x)) cell[y * TEXT_WIDTH + x] = INK;
        }
      }
    }
  }
}

}  // namespace win
