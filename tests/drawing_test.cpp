// The sprite and frame tables, sprite and text drawing, and the palette schemes, over a sprite
// sheet made here whose every pixel tells where it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"

namespace {

// The sheet must reach every frame origin checked below, up to frame 299 at (326, 660).
constexpr int SHEET_W = 400;
constexpr int SHEET_H = 700;
// 448 / 16 gives 28 text cells across, so a text started at cell 4 has room for only 24
// characters.
constexpr int CANVAS_W = 448;
constexpr int CANVAS_H = 512;
// A glyph's frame is 95 + 41 x colour + its index in FONT, since FONT holds 41 glyphs per colour:
// 'Z' (index 25) in colour 4 is frame 95 + 164 + 25 = 284.
constexpr int FONT_FIRST_FRAME = 95;
// Index 40 is the space; a character missing here gets the frame just before its colour's run,
// which is the previous colour's space (',' in colour 1 is 135 = 95 + 41 - 1).
const std::string FONT = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?c.- ";

// Never 0, and different enough between places that a wrong cell cannot pass for the right one.
uint8_t sheet_pattern(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 131 + x * y % 97) % 254); }

class DrawingTest : public ::testing::Test {
 protected:
  // Rebuilds the sheet, the canvas and the tables for every test, so pixels a test overwrites
  // never carry over to the next.
  void SetUp() override {
    headless::reset();
    sprite_sheet = new_image(SHEET_W, SHEET_H, 256);
    rt::Image& sheet = *rt::image_of(sprite_sheet);
    for (int y = 0; y < SHEET_H; ++y) {
      // Row-major: pixel (x, y) sits at y * SHEET_W + x, the same layout every helper below reads
      // with.
      for (int x = 0; x < SHEET_W; ++x) sheet.pixels[y * SHEET_W + x] = sheet_pattern(x, y);
    }
    // Index 0 becomes the sheet's clear colour; as sheet_pattern never yields 0, every sheet pixel
    // is drawn unless a test zeroes one.
    set_clear_color(0, sprite_sheet);
    canvas = new_image(CANVAS_W, CANVAS_H, 256);
    set_dest(canvas);
    define_sprites();
  }

  static rt::Image& canvas_image() { return *rt::image_of(canvas); }
  static uint8_t canvas_at(int x, int y) { return canvas_image().pixels[y * CANVAS_W + x]; }
  static void fill_canvas(uint8_t index) {
    std::fill(canvas_image().pixels.begin(), canvas_image().pixels.end(), index);
  }

  // The w x h canvas block at (cx, cy) is a copy of the sheet block at (sx, sy).
  static ::testing::AssertionResult copied(int cx, int cy, int sx, int sy, int w, int h) {
    // Stops at the first differing pixel and names both coordinates, so a shifted or mirrored copy
    // fails at its first wrong pixel.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (canvas_at(cx + x, cy + y) != sheet_pattern(sx + x, sy + y)) {
          return ::testing::AssertionFailure()
                 << "canvas (" << cx + x << ", " << cy + y << ") is not sheet (" << sx + x << ", "
                 << sy + y << ")";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  // The 16 x 16 text cell shows table frame `frame`.
  static ::testing::AssertionResult cell_shows(int cell_x, int cell_y, int frame) {
    // Text cells are 16 x 16 canvas pixels, so cell (cx, cy) starts at (16 cx, 16 cy) and must
    // match the frame's origin in the table.
    return copied(16 * cell_x, 16 * cell_y, frames[frame].x, frames[frame].y, 16, 16);
  }
  // Every pixel of the w x h canvas block at (cx, cy) holds `index`.
  static ::testing::AssertionResult untouched(int cx, int cy, int w, int h, uint8_t index = 0) {
    // `index` defaults to 0, the colour a fresh canvas is compared against.
    for (int y = cy; y < cy + h; ++y) {
      for (int x = cx; x < cx + w; ++x) {
        if (canvas_at(x, y) != index) {
          return ::testing::AssertionFailure() << "canvas (" << x << ", " << y << ") was drawn";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(DrawingTest, SpriteTable) {
  struct Row {
    int id, width, height, bx, by, bw, bh, cx, cy, first_frame;
  };
  const Row rows[] = {
      {0, 32, 32, 4, 0, 8, 16, 8, 8, 28},     {1, 32, 32, 0, 0, 16, 16, 8, 8, 38},
      {2, 32, 32, 0, 0, 16, 16, 8, 8, 37},    {3, 32, 32, 0, 0, 16, 16, 8, 8, 31},
      {4, 32, 32, 0, 3, 16, 10, 8, 8, 21},    {5, 32, 32, 2, 4, 12, 8, 8, 8, 27},
      {6, 64, 32, 6, 2, 26, 12, 19, 8, 0},    {7, 64, 32, 0, 0, 32, 16, 16, 8, 4},
      {8, 32, 32, 6, 6, 4, 4, 8, 8, 8},       {9, 32, 32, 0, 0, 16, 16, 8, 8, 13},
      {10, 32, 32, 0, 0, 16, 16, 8, 8, 17},   {11, 32, 16, 0, 0, 16, 8, 8, 4, 25},
      {12, 16, 16, 0, 0, 8, 8, 4, 4, 26},     {13, 32, 32, 0, 0, 16, 16, 8, 8, 34},
      {14, 32, 32, 0, 0, 16, 16, 8, 8, 39},   {15, 16, 16, 0, 0, 8, 8, 4, 4, 43},
      {16, 16, 16, 0, 0, 8, 8, 4, 4, 77},     {17, 64, 16, 0, 0, 32, 8, 16, 4, 86},
      {18, 16, 16, 3, 3, 2, 2, 4, 4, 94},     {19, 16, 16, 0, 0, 8, 8, 4, 4, 95},
  };
  // Each row checks the first frame, the sheet size and all six hit-box numbers together, so one
  // wrong field names its sprite.
  for (const Row& r : rows) {
    const SpriteInfo& s = sprites[r.id];
    EXPECT_EQ(s.first_frame, r.first_frame) << "sprite " << r.id;
    EXPECT_EQ(s.width, r.width) << "sprite " << r.id;
    EXPECT_EQ(s.height, r.height) << "sprite " << r.id;
    const HitBox& b = s.box;
    EXPECT_EQ((std::array<int, 6>{b.x, b.y, b.w, b.h, b.cx, b.cy}),
              (std::array<int, 6>{r.bx, r.by, r.bw, r.bh, r.cx, r.cy}))
        << "sprite " << r.id;
  }
  // Every sprite id from 20 to 64 must keep width 0.
  for (int id = 20; id <= 64; ++id) EXPECT_EQ(sprites[id].width, 0) << "sprite " << id;
}

TEST_F(DrawingTest, FrameTable) {
  struct Origin {
    int frame, x, y;
  };
  // Frames 94 and 133 share one origin, which is why a comma in colour 0 looks exactly like the
  // full stop.
  const Origin origins[] = {
      {0, 2, 14},      {94, 362, 402},  {133, 362, 402},  // the laser shot is the "." of colour 0
      {95, 182, 402},  {121, 2, 402},   {131, 2, 440},    {134, 308, 420},
      {136, 182, 462}, {299, 326, 660}, {42, 182, 266},   {76, 322, 322},
  };
  for (const Origin& o : origins) {
    EXPECT_EQ(frames[o.frame].x, o.x) << "frame " << o.frame;
    EXPECT_EQ(frames[o.frame].y, o.y) << "frame " << o.frame;
  }
  // Sprite 17's frames are consecutive although its runs lie apart on the sheet.
  const int stage_bar[8][2] = {{2, 382},   {2, 362},   {66, 362}, {130, 362},
                               {194, 362}, {70, 382}, {262, 362}, {330, 362}};
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(frames[86 + f].x, stage_bar[f][0]) << "sprite 17 frame " << f;
    EXPECT_EQ(frames[86 + f].y, stage_bar[f][1]) << "sprite 17 frame " << f;
  }
  // Frames 300 to 320 are checked only by their sum, so a frame whose x and y are both 0 passes.
  for (int f = 300; f <= 320; ++f) EXPECT_EQ(frames[f].x + frames[f].y, 0) << "frame " << f;
}

TEST_F(DrawingTest, HitBoxCentresRoundToEven) {
  struct Case {
    int x, w, cx;
  };
  // The centre is x + w / 2 rounded half to even: 0 + 1.5 gives 2, 1 + 1.5 = 2.5 gives 2, 2 + 1.5
  // = 3.5 gives 4, -3 + 1 gives -2; cy is 0 + 4 / 2 = 2.
  for (const Case c : {Case{0, 3, 2}, Case{1, 3, 2}, Case{2, 3, 4}, Case{-3, 2, -2}}) {
    HitBox box{};
    set_box(box, c.x, 0, c.w, 4);
    EXPECT_EQ(box.cx, c.cx) << "x " << c.x << " w " << c.w;
    EXPECT_EQ(box.cy, 2);
  }
}

TEST_F(DrawingTest, AnEmptyRunAppendsNothing) {
  // A count of 0 or below must leave both the running frame index and the next table entry alone.
  for (const int n : {0, -2}) {
    int16_t next = 300;
    add_frames(next, 5, 5, n, 1, 1);
    EXPECT_EQ(next, 300);
    EXPECT_EQ(frames[300].x, 0);
  }
}

TEST_F(DrawingTest, ObjectsAreCopiedOneToOneIntoThePlayfield) {
  GameObject ship{SPRITE_SHIP, {8, 40}, 0, 0};
  draw_object(ship, 40);
  // The canvas position is twice the playfield position with the offset added to y: (2 x 8, 2 x
  // (40 + 40)) = (16, 160), while the 64 x 32 sheet frame is copied pixel for pixel.
  EXPECT_TRUE(copied(16, 160, 2, 14, 64, 32));
  EXPECT_TRUE(untouched(0, 0, CANVAS_W, 160));
  EXPECT_TRUE(untouched(80, 160, CANVAS_W - 80, 32));
  EXPECT_TRUE(untouched(0, 192, CANVAS_W, CANVAS_H - 192));

  fill_canvas(0);
  // Frame 7 of sprite 17 is table frame 93, at sheet (330, 362); playfield (16, 32) doubles to
  // canvas (32, 64).
  draw_sprite(SPRITE_STAGE_BAR, 7, 16, 32);
  EXPECT_TRUE(copied(32, 64, 330, 362, 64, 16));
}

TEST_F(DrawingTest, SheetIndexZeroLeavesTheCanvasShowing) {
  // Zeroes one sheet pixel of the ship's frame so it alone is skipped, while its right-hand
  // neighbour is still copied.
  rt::image_of(sprite_sheet)->pixels[(14 + 5) * SHEET_W + (2 + 7)] = 0;
  fill_canvas(9);
  draw_object(GameObject{SPRITE_SHIP, {8, 40}, 0, 0}, 40);
  EXPECT_EQ(canvas_at(16 + 7, 160 + 5), 9);
  EXPECT_EQ(canvas_at(16 + 8, 160 + 5), sheet_pattern(2 + 8, 14 + 5));
}

TEST_F(DrawingTest, ObjectsAtTheEdgeAreClipped) {
  draw_object(GameObject{KIND_FUEL_TANK, {-15, 0}, 0, 0}, 40);
  // At x -15 the canvas x is -30, so only the last 2 of the tank's 32 sheet columns (sheet x
  // 212-213) land at canvas x 0-1.
  EXPECT_TRUE(copied(0, 80, 182 + 30, 230, 2, 32));
  EXPECT_TRUE(untouched(2, 0, CANVAS_W - 2, CANVAS_H));

  fill_canvas(0);
  // Playfield x 224 doubles to canvas x 448, the canvas width, so nothing is drawn.
  draw_object(GameObject{KIND_FUEL_TANK, {224, 0}, 0, 0}, 40);
  EXPECT_TRUE(untouched(0, 0, CANVAS_W, CANVAS_H));
}

TEST_F(DrawingTest, TheStartPromptShowsAFullStopForItsCommaAndLosesItsEnd) {
  const std::string prompt = "PRESS SPACE TO START, ESC TO QUIT";
  draw_text(4, 31, prompt, 0);
  // Only cells 4 to 27 fit; the characters from index 24 on are lost past the canvas edge.
  for (int i = 0; i < 24; ++i) {
    const char ch = prompt[i];
    if (ch == ' ') {
      EXPECT_TRUE(untouched(16 * (4 + i), 16 * 31, 16, 16)) << "cell " << 4 + i;
    } else {
      const int frame = ch == ',' ? 94 : FONT_FIRST_FRAME + static_cast<int>(FONT.find(ch));
      EXPECT_TRUE(cell_shows(4 + i, 31, frame)) << "cell " << 4 + i << " '" << ch << "'";
    }
  }
  // The comma is prompt index 20, landing in cell 24; drawn as frame 94, it matches frame 133
  // because both share one sheet origin.
  EXPECT_TRUE(cell_shows(24, 31, 133)) << "the comma looks like the colour-0 full stop";
  EXPECT_TRUE(untouched(0, 0, CANVAS_W, 16 * 31));
}

TEST_F(DrawingTest, CharactersTheFontLacksTakeTheFrameBeforeTheirColour) {
  struct Case {
    char ch;
    int colour, frame;
  };
  const Case cases[] = {
      {',', 0, 94},   // the laser shot's frame: the colour-0 full stop
      {',', 1, 135},  // the space glyph of colour 0
      {',', 4, 258},  // the space glyph of colour 3
      {'a', 0, 94},   {'a', 2, 176},
      {'c', 0, 132},  // the font has a lower-case c of its own, glyph 37
      {'c', 3, 255},  {'?', 1, 172}, {'.', 0, 133}, {'Z', 4, 95 + 164 + 25}, {'9', 2, 95 + 82 + 35},
  };
  for (const Case& c : cases) {
    fill_canvas(0);
    draw_text(3, 2, std::string(1, c.ch), c.colour);
    EXPECT_TRUE(cell_shows(3, 2, c.frame)) << "'" << c.ch << "' in colour " << c.colour;
  }
}

TEST_F(DrawingTest, SpacesAndEmptyTextsDrawNothing) {
  fill_canvas(9);
  draw_text(0, 0, "", 1);
  draw_text(0, 0, "   ", 1);
  EXPECT_TRUE(untouched(0, 0, CANVAS_W, CANVAS_H, 9));
  // 'A' in colour 1 is frame 95 + 41; the space leaves cell 1 at 9, and 'B' follows one frame on.
  draw_text(0, 5, "A B", 1);
  EXPECT_TRUE(cell_shows(0, 5, FONT_FIRST_FRAME + 41));
  EXPECT_TRUE(untouched(16, 80, 16, 16, 9));
  EXPECT_TRUE(cell_shows(2, 5, FONT_FIRST_FRAME + 41 + 1));
}

// ---- Palette schemes ----

constexpr int SWATCH_FIRST = 32;  // the swatch of colour c of palette p holds index 32 + 4p + c
constexpr int BASE[4] = {200, 201, 202, 200};  // base colours 0 and 3 share an index

class PaletteSchemeTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    rt::Image& sheet = *rt::image_of(sprite_sheet);
    // Row y - 1 of swatches, x from 0 to 7, holds index 32 + 8(y - 1) + x, which is palette 2(y -
    // 1) + x / 4, colour x % 4: y 2, x 5 gives 45 = 32 + 4 x 3 + 1.
    for (int y = 1; y <= 4; ++y) {
      for (int x = 0; x <= 7; ++x) {
        sheet.pixels[(97 + 4 * y) * SHEET_W + 127 + 4 * x] =
            static_cast<uint8_t>(SWATCH_FIRST + 8 * (y - 1) + x);
      }
    }
    // The row above the swatches (sheet y 97) carries the four base colour indices.
    for (int c = 0; c < 4; ++c) sheet.pixels[97 * SHEET_W + 127 + 4 * c] = static_cast<uint8_t>(BASE[c]);
    set_screen(new_image(CANVAS_W, CANVAS_H, 256));
    read_data_tables();
    read_palette_schemes();
  }

  // Forces the alpha byte to FF, as palettes() reports opaque colours.
  static uint32_t default_colour(int index) { return rt::default_palette()[index] | 0xFF000000u; }
};

TEST_F(PaletteSchemeTest, SwatchesAreReadRowByRow) {
  for (int p = 0; p <= 7; ++p) {
    for (int c = 0; c <= 3; ++c) {
      EXPECT_EQ(palettes(p, c), default_colour(SWATCH_FIRST + 4 * p + c)) << p << "," << c;
    }
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(base_colours[c], BASE[c]);
}

TEST_F(PaletteSchemeTest, SchemesWriteTheirPaletteIntoTheBaseColours) {
  // Schemes 0 to 6 show palettes 0, 1, 3, 4, 5, 6 and 7, skipping palette 2.
  const int shown[] = {0, 1, 3, 4, 5, 6, 7};
  for (int s = 0; s <= 6; ++s) {
    game.columns_since_scheme = 40;
    set_palette_scheme(s);
    EXPECT_EQ(game.palette_scheme, s);
    EXPECT_EQ(game.columns_since_scheme, 0);
    EXPECT_EQ(get_palette_color(201, 0), palettes(shown[s], 1)) << "scheme " << s;
    EXPECT_EQ(get_palette_color(202, 0), palettes(shown[s], 2)) << "scheme " << s;
    // Base colours 0 and 3 share entry 200: the later write, colour 3, stays.
    EXPECT_EQ(get_palette_color(200, 0), palettes(shown[s], 3)) << "scheme " << s;
    // Entry 203 is no base colour, so every scheme must leave it at its default.
    EXPECT_EQ(get_palette_color(203, 0), default_colour(203));
  }
}

TEST_F(PaletteSchemeTest, NextSchemeCyclesThroughSeven) {
  set_palette_scheme(0);
  // Seven steps from scheme 0 wrap back to 0, each clearing the column count, and finally leave
  // palette 0's colours in place.
  for (const int expected : {1, 2, 3, 4, 5, 6, 0}) {
    game.columns_since_scheme = 12;
    next_palette_scheme();
    EXPECT_EQ(game.palette_scheme, expected);
    EXPECT_EQ(game.columns_since_scheme, 0);
  }
  EXPECT_EQ(get_palette_color(201, 0), palettes(0, 1));
}

TEST(PaletteSchemes, ASheetWithoutSwatchesIsReportedAndChangesNothing) {
  headless::reset();
  sprite_sheet = new_image(100, 90, 256);  // the swatch block lies beyond it
  set_screen(new_image(CANVAS_W, CANVAS_H, 256));
  read_data_tables();
  read_palette_schemes();
  // Each swatch read outside the 100 x 90 sheet is reported; base colours stay -1 and palettes
  // stay 0.
  EXPECT_EQ(headless::error_log(), std::vector<int>(32, 5));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(base_colours[c], -1);
  EXPECT_EQ(palettes(7, 3), 0u);
  headless::clear_error_log();
  // With no base colours read, setting a scheme gives four more reports, yet the scheme number is
  // still recorded.
  set_palette_scheme(0);
  EXPECT_EQ(headless::error_log(), std::vector<int>(4, 5));
  EXPECT_EQ(game.palette_scheme, 0);
}

}  // namespace
