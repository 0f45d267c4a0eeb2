// The star field: the twinkle phases and which layers each phase shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"

namespace {

TEST(StarField, ThePhaseChangesOnEverySixtiethUpdate) {
  // With game.fps at 60 the phase goes 1, 2, 3 and back to 1, moving on once every 60 updates.
  clear_shared_state();
  game.fps = 60;
  stars.phase = 1;
  struct Step {
    int updates, phase;
  };
  int done = 0;
  // The update count is cumulative: 180 updates make three changes and wrap the phase to 1, and
  // 240 make a fourth, giving 2.
  for (const Step step : {Step{59, 1}, Step{60, 2}, Step{119, 2}, Step{120, 3}, Step{179, 3},
                          Step{180, 1}, Step{240, 2}}) {
    for (; done < step.updates; ++done) update_stars();
    EXPECT_EQ(stars.phase, step.phase) << "after " << step.updates << " updates";
  }
}

// Layer 1 is all index 5; star A lies on layers 2 and 3, star B on layers 3 and 4, star C on 4 only.
class StarLayersTest : public ::testing::Test {
 protected:
  // Layer 1 covers every pixel with index 5, so any canvas pixel left with another value came from
  // a twinkle layer.
  void SetUp() override {
    headless::reset();
    canvas = new_image(448, 512, 256);
    set_dest(canvas);
    stars.layer1 = new_image(448, 512, 256);
    fill(stars.layer1, 5);
    stars.layer2 = layer({{A, 2}});
    stars.layer3 = layer({{A, 3}, {B, 3}});
    stars.layer4 = layer({{B, 4}, {C, 4}});
  }

  struct Star {
    int x, y;
  };
  static constexpr Star A{10, 10}, B{20, 300}, C{447, 511};

  static void fill(int32_t handle, uint8_t index) {
    std::fill(rt::image_of(handle)->pixels.begin(), rt::image_of(handle)->pixels.end(), index);
  }
  // Index 0 is made the clear colour, so only the listed star pixels are drawn over what lies
  // below.
  static int32_t layer(std::initializer_list<std::pair<Star, uint8_t>> points) {
    const int32_t handle = new_image(448, 512, 256);
    // Pixels are stored row by row, 448 to a row, so a star sits at y * 448 + x.
    for (const auto& [star, index] : points) rt::image_of(handle)->pixels[star.y * 448 + star.x] = index;
    set_clear_color(0, handle);
    return handle;
  }
  static int at(Star s) { return rt::image_of(canvas)->pixels[s.y * 448 + s.x]; }
};

TEST_F(StarLayersTest, EachPhaseDrawsTwoTwinkleLayersOverTheBackground) {
  struct Case {
    int phase, a, b, c;
  };
  // Phase 1 draws layers 3 and 4, phase 2 layers 2 and 4, phase 3 layers 2 and 3, and phase 0
  // none; B reads 4 in phase 1 because layer 4 is drawn over layer 3.
  for (const Case c : {Case{1, 3, 4, 4}, Case{2, 2, 4, 4}, Case{3, 3, 3, 5}, Case{0, 5, 5, 5}}) {
    fill(canvas, 77);  // last frame's picture: covered everywhere by layer 1
    stars.phase = static_cast<int16_t>(c.phase);
    draw_stars();
    EXPECT_EQ(at(A), c.a) << "phase " << c.phase;
    EXPECT_EQ(at(B), c.b) << "phase " << c.phase;
    EXPECT_EQ(at(C), c.c) << "phase " << c.phase;
    const auto& pixels = rt::image_of(canvas)->pixels;
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 77), 0);
  }
}

// A half-size layer 1 still covers the whole canvas: its first pixel lands at (0, 0) and the far
// corner reads its fill.
TEST_F(StarLayersTest, SmallerLayersAreStretchedOverTheCanvas) {
  stars.layer1 = new_image(224, 256, 256);
  fill(stars.layer1, 6);
  rt::image_of(stars.layer1)->pixels[0] = 8;
  stars.phase = 0;
  draw_stars();
  EXPECT_EQ(at({0, 0}), 8);
  EXPECT_EQ(at({10, 10}), 6);
  EXPECT_EQ(at({447, 511}), 6);
}

}  // namespace
