/*
 * These helpers judge a drawing test by pixels. drawn clears the game's canvas to a background,
 * runs a drawing callback and copies the canvas's palette indices out. shows_text and shows_sprite
 * use drawn to produce the expected picture with the real drawing procedures, then compare only
 * the rectangle that content covers. Because drawn works on the shared canvas, the canvas
 * afterwards holds the expected drawing, so the picture under test must be captured before any of
 * these calls.
 */
#include "canvas_probe.h"

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace probe {

namespace {

constexpr int CANVAS_WIDTH = 448;
constexpr int CANVAS_HEIGHT = 512;

}  // namespace

Pixels drawn(const std::function<void()>& draw, int background) {
  set_dest(canvas);
  // The destination must be the canvas before this fill, which is why set_dest comes first.
  draw_line(0, 0, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1, background);
  draw();
  return rt::image_of(canvas)->pixels;
}

testing::AssertionResult same_area(const Pixels& actual, const Pixels& expected, int x, int y, int w, int h) {
  // The rectangle is clipped to the canvas, so a partly off-canvas area compares only its visible
  // part. For example, x = -8 with w = 16 compares columns 0-7.
  for (int py = std::max(y, 0); py < std::min(y + h, CANVAS_HEIGHT); ++py) {
    for (int px = std::max(x, 0); px < std::min(x + w, CANVAS_WIDTH); ++px) {
      const size_t i = static_cast<size_t>(py) * CANVAS_WIDTH + px;
      // at() throws if either picture is shorter than a full canvas, instead of reading past its
      // end.
      if (actual.at(i) != expected.at(i)) {
        return testing::AssertionFailure() << "canvas pixel (" << px << ", " << py << ") is " << int{actual[i]}
                                           << ", expected " << int{expected[i]};
      }
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult same_canvas(const Pixels& actual, const Pixels& expected) {
  return same_area(actual, expected, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
}

testing::AssertionResult shows_text(const Pixels& actual, int column, int row, const std::string& text, int colour) {
  const Pixels expected = drawn([&] { draw_text(column, row, text, colour); });
  // Text cells are 16×16 canvas pixels, so "AB" at column 3, row 2 is compared over the area at
  // (48, 32) that is 32 wide and 16 high.
  return same_area(actual, expected, 16 * column, 16 * row, 16 * static_cast<int>(text.size()), 16)
         << " (text \"" << text << "\" at column " << column << ", row " << row << ")";
}

testing::AssertionResult shows_sprite(const Pixels& actual, int id, int frame, int x, int y) {
  const Pixels expected = drawn([&] { draw_sprite(id, frame, x, y); });
  // Sprite positions are doubled onto the canvas, so a sprite at (10, 20) is compared from (20,
  // 40). The rectangle's size is taken from the sprites table as it stands.
  return same_area(actual, expected, 2 * x, 2 * y, sprites[id].width, sprites[id].height)
         << " (sprite " << id << " frame " << frame << " at " << x << ", " << y << ")";
}

}  // namespace probe
