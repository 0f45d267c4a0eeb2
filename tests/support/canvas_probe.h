// Reading back what the game drew on the canvas, for drawing tests: a picture is compared with
// what the drawing procedures leave when they draw the expected content alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace probe {

using Pixels = std::vector<uint8_t>;  // the canvas's palette indices, row by row

// The canvas after `draw` ran on it, with every pixel set to `background` first.
Pixels drawn(const std::function<void()>& draw, int background = 0);

// Whether two canvases agree in the w x h area at canvas (x, y); names the first differing pixel.
testing::AssertionResult same_area(const Pixels& actual, const Pixels& expected, int x, int y, int w, int h);
// Whether two canvases agree everywhere.
testing::AssertionResult same_canvas(const Pixels& actual, const Pixels& expected);

// Whether `actual` shows, in the cells the text covers, what draw_text of it leaves on a cleared canvas.
testing::AssertionResult shows_text(const Pixels& actual, int column, int row, const std::string& text, int colour);
// Whether `actual` shows, in the sprite's rectangle, what draw_sprite leaves on a cleared canvas.
testing::AssertionResult shows_sprite(const Pixels& actual, int id, int frame, int x, int y);

}  // namespace probe
