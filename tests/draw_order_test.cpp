// Which of two overlapping objects of one list shows where they overlap: the order each list is
// drawn in.
#include <gtest/gtest.h>

#include <ostream>

#include "game/objects/objects.h"
#include "objects_fixture.h"
#include "support/case_names.h"

using namespace objects_test;

namespace {

// A list and how to add an object to it at a playfield position, showing a frame of the sheet.
struct DrawOrder {
  const char* list;
  void (*add)(int x, int y, int16_t frame);
  void (*draw)();
  int on_top;  // the colour where the two overlap: 11, the first one's, or 13, the second one's
};

void PrintTo(const DrawOrder& c, std::ostream* os) { *os << c.list; }

class DrawOrderTest : public ObjectsTest, public ::testing::WithParamInterface<DrawOrder> {};

// Each object covers 16 x 16 playfield pixels in its frame's colour: the first at (50, 60) in
// frame 1, the second at (52, 62) in frame 3.
TEST_P(DrawOrderTest, DecidesWhichObjectShowsWhereTwoOverlap) {
  const DrawOrder& c = GetParam();
  paint_frame_sheet();
  c.add(50, 60, 1);
  c.add(52, 62, 3);
  c.draw();
  EXPECT_EQ(canvas_colour_at(55, 65), c.on_top);
  EXPECT_EQ(canvas_colour_at(50, 60), 11) << "the first one's corner outside the second";
  EXPECT_EQ(canvas_colour_at(52 + 15, 62 + 15), 13) << "the second one's corner outside the first";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DrawOrderTest,
    ::testing::Values(
        // Enemies and shots are drawn first to last: a later one covers an earlier one.
        DrawOrder{"enemies",
                  [](int x, int y, int16_t frame) {
                    add_enemy(KIND_FUEL_TANK, x, y);
                    enemies[enemy_count - 1].obj.frame = frame;
                  },
                  draw_enemies, 13},
        DrawOrder{"projectiles",
                  [](int x, int y, int16_t frame) {
                    add_projectile(SPRITE_BOMB, x, y);
                    projectiles[projectile_count - 1].frame = frame;
                  },
                  draw_projectiles, 13},
        // Explosions are drawn last to first: the first one ends on top.
        DrawOrder{"explosions",
                  [](int x, int y, int16_t frame) {
                    add_explosion(SPRITE_EXPLOSION, x, y);
                    explosions[explosion_count - 1].frame = frame;
                  },
                  draw_explosions, 11}),
    CaseName());

}  // namespace
