// The sprite sheet and the star layers, read back as the game loads them.
#include <gtest/gtest.h>

#include <set>

#include "asset_files.h"
#include "platform/core/runtime_core.h"
#include "sheet_layout.h"

namespace asset_test {
namespace {

using assetgen::Point;
using assetgen::sprite_info;

class SpriteSheet : public ::testing::Test {
 protected:
  // Loaded once for the whole suite into the shared static sheet_; every test reads the same
  // pixels, so none may change them.
  static void SetUpTestSuite() { sheet_ = load_indexed(kAssets + "sprite-sheet-medium-res-256.png"); }
  // True as soon as any palette index in the w by h box whose top-left corner is at is nonzero;
  // index 0 counts as empty. A 2 by 2 box at (10, 5) checks x 10 and 11 on rows 5 and 6.
  static bool has_pixels(Point at, int w, int h) {
    for (int y = at.y; y < at.y + h; ++y)
      for (int x = at.x; x < at.x + w; ++x)
        if (sheet_.at(x, y)) return true;
    return false;
  }
  static uint8_t at(Point p) { return sheet_.at(p.x, p.y); }
  // One index read from each of the four base swatches; the set merges repeats, so a size below 4
  // means two swatches share a colour.
  static std::set<uint8_t> base_colours() {
    std::set<uint8_t> base;
    for (int c = 0; c < 4; ++c) base.insert(at(assetgen::base_swatch(c)));
    return base;
  }
  // True when (x, y) lies in any frame of the terrain tiles, with each frame's right and bottom
  // edges excluded.
  static bool in_tile_cell(int x, int y) {
    const auto& info = sprite_info(assetgen::kTiles);
    for (int f = 0; f < info.frame_count; ++f) {
      const Point o = assetgen::frame_origin(assetgen::kTiles, f);
      if (x >= o.x && x < o.x + info.width && y >= o.y && y < o.y + info.height) return true;
    }
    return false;
  }
  static Indexed sheet_;
};
Indexed SpriteSheet::sheet_;

TEST_F(SpriteSheet, HoldsTheWholeLayout) {
  EXPECT_GE(sheet_.width, 394);
  EXPECT_GE(sheet_.height, 696);
}

TEST_F(SpriteSheet, EveryFrameHasAPicture) {
  // ASSERT rather than EXPECT: a smaller sheet stops the test before frames are read beyond its
  // edges.
  ASSERT_GE(sheet_.width, 394);
  ASSERT_GE(sheet_.height, 696);
  const int glyphs = int(assetgen::kFontString.size());
  for (int id = 0; id < assetgen::kSpriteCount; ++id) {
    const auto& info = sprite_info(id);
    for (int f = 0; f < info.frame_count; ++f) {
      // The frame at the last position of kFontString, in each run of glyphs frames, must be blank
      // and every other frame must hold a pixel; with 40 glyphs, frames 39 and 79 are the blank
      // ones.
      const bool space = id == assetgen::kFont && f % glyphs == glyphs - 1;
      EXPECT_EQ(has_pixels(assetgen::frame_origin(id, f), info.width, info.height), !space)
          << "sprite " << id << " frame " << f;
    }
  }
}

TEST_F(SpriteSheet, SwatchesGiveFourBaseColoursAndEightPalettes) {
  ASSERT_GE(sheet_.height, 696);
  EXPECT_EQ(base_colours().size(), 4u) << "four distinct base colours";
  EXPECT_EQ(base_colours().count(0), 0u);
  // Weights the byte at bits 16 to 23 by 3, bits 8 to 15 by 6 and the low byte by 1, so 0xFFFFFF
  // scores 2550.
  auto brightness = [](uint8_t index) {
    const uint32_t c = rt::default_palette()[index];
    return 3 * int(c >> 16 & 0xFF) + 6 * int(c >> 8 & 0xFF) + int(c & 0xFF);
  };
  for (int p = 0; p < assetgen::kPaletteCount; ++p) {
    for (int c = 0; c < 4; ++c) EXPECT_NE(at(assetgen::palette_swatch(p, c)), 0) << "palette " << p << " colour " << c;
    // A light edge over a darker fill.
    EXPECT_GT(brightness(at(assetgen::palette_swatch(p, 0))), brightness(at(assetgen::palette_swatch(p, 2))))
        << "palette " << p;
  }
}

// The schemes recolour the base colours on screen: the terrain must use nothing else, and
// nothing else may use them.
TEST_F(SpriteSheet, OnlyTheTerrainTilesUseTheBaseColours) {
  ASSERT_GE(sheet_.height, 696);
  const std::set<uint8_t> base = base_colours();
  std::set<std::pair<int, int>> swatches;
  for (int c = 0; c < 4; ++c) swatches.insert({assetgen::base_swatch(c).x, assetgen::base_swatch(c).y});
  // foreign counts tile pixels that are neither 0 nor a base colour; strays counts base-coloured
  // pixels outside the tiles, leaving out the four swatches themselves.
  int strays = 0, foreign = 0;
  for (int y = 0; y < sheet_.height; ++y)
    for (int x = 0; x < sheet_.width; ++x) {
      const uint8_t v = sheet_.at(x, y);
      // Index 0 is never a base colour, as checked above, so empty background never adds to
      // strays.
      if (in_tile_cell(x, y)) foreign += v != 0 && !base.count(v);
      else strays += base.count(v) && !swatches.count({x, y});
    }
  EXPECT_EQ(foreign, 0) << "tile pixels outside the base colours";
  EXPECT_EQ(strays, 0) << "base colours outside the tiles";
}

// Layers come back in file order: element 0 is stars-1.png.
std::vector<Indexed> star_layers() {
  std::vector<Indexed> layers;
  for (int i = 1; i <= 4; ++i) layers.push_back(load_indexed(kAssets + "stars-" + std::to_string(i) + ".png"));
  return layers;
}

// Stars drawn in a base colour would flash with the terrain's schemes.
TEST_F(SpriteSheet, StarsNeverUseTheBaseColours) {
  ASSERT_GE(sheet_.height, 696);
  const std::set<uint8_t> base = base_colours();
  for (const Indexed& layer : star_layers())
    for (uint8_t v : layer.pixels) ASSERT_EQ(base.count(v), 0u) << "star in base colour " << int(v);
}

TEST(StarLayers, SkyAndThreeSparseTwinkleLayers) {
  const std::vector<Indexed> layers = star_layers();
  for (const Indexed& layer : layers) {
    ASSERT_EQ(layer.width, 448);
    ASSERT_EQ(layer.height, 512);
  }
  // Elements 1 to 3 are stars-2 to stars-4, hence i + 1 in the messages; the sky layer is only
  // size-checked.
  for (int i = 1; i < 4; ++i) {
    const long lit = std::count_if(layers[i].pixels.begin(), layers[i].pixels.end(), [](uint8_t v) { return v != 0; });
    EXPECT_GT(lit, 0) << "layer " << i + 1;
    // Fewer than one pixel in 50 lit: with 448 by 512 = 229376 pixels, under 4587.
    EXPECT_LT(lit, long(layers[i].pixels.size()) / 50) << "layer " << i + 1 << " is not sparse";
    // i % 3 + 1 maps 1 to 2, 2 to 3 and 3 to 1, so each pair of twinkle layers is compared once.
    EXPECT_NE(layers[i].pixels, layers[i % 3 + 1].pixels) << "twinkle layers must differ";
  }
}

}  // namespace
}  // namespace asset_test
