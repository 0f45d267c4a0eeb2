#include "star_layers.h"

#include <algorithm>
#include <cmath>

#include "random.h"

namespace assetgen {

namespace {

constexpr int kWidth = 448, kHeight = 512;

// The night sky: a scatter of faint single-pixel stars on black, over the milky way.
constexpr int kFaintStars = 420;
constexpr uint8_t kFaintColours[] = {8, 20, 22, 176, 200, 129, 152};

// Each twinkle layer: a few bright stars, some with a cross of glints. Bright stars are drawn
// in a layer's own colours so that the three phases differ in colour as well as in place.
struct TwinkleRecipe {
  int stars;
  int crosses;  // how many of them get a glint cross
  uint8_t core, glint;
};
constexpr TwinkleRecipe kTwinkle[3] = {
    {70, 8, 15, 9},    // white with blue glints
    {60, 6, 14, 6},    // yellow with brown glints
    {65, 7, 11, 3},    // cyan with teal glints
};

// A faint milky way: a band of dim dust across the sky, densest along its middle line.
struct BandRecipe {
  double x0, y0, x1, y1;  // the middle line, canvas pixels
  double half_width;      // where the dust thins out to nothing
  double density;         // chance of a dust pixel on the middle line
};
constexpr BandRecipe kBand = {0, 430, 448, 90, 110, 0.16};
constexpr uint8_t kDustColours[] = {176, 200, 224, 178, 201};

void milky_way(IndexedImage& sky, Random& rnd) {
  const double dx = kBand.x1 - kBand.x0, dy = kBand.y1 - kBand.y0, len = std::hypot(dx, dy);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double off = std::fabs((x - kBand.x0) * dy - (y - kBand.y0) * dx) / len / kBand.half_width;
      const double wave = 0.75 + 0.25 * std::sin(x * 0.05 + y * 0.03);  // clumps along the band
      const double chance = kBand.density * wave * std::max(0.0, 1 - off * off);
      if (rnd.unit() < chance) sky.set(x, y, kDustColours[rnd.below(sizeof kDustColours)]);
    }
}

void faint_stars(IndexedImage& sky, Random& rnd) {
  for (int i = 0; i < kFaintStars; ++i) {
    const uint8_t colour = kFaintColours[rnd.below(sizeof kFaintColours)];
    sky.set(rnd.below(kWidth), rnd.below(kHeight), colour);
  }
}

// A bright star is a 2 x 2 block (one field pixel); a crossed one adds glints around it.
void bright_star(IndexedImage& layer, int x, int y, const TwinkleRecipe& r, bool cross) {
  layer.fill_rect(x, y, 2, 2, r.core);
  if (!cross) return;
  for (int d = 2; d <= 3; ++d) {
    layer.fill_rect(x - d, y, 1, 2, r.glint);
    layer.fill_rect(x + 1 + d, y, 1, 2, r.glint);
    layer.fill_rect(x, y - d, 2, 1, r.glint);
    layer.fill_rect(x, y + 1 + d, 2, 1, r.glint);
  }
}

IndexedImage twinkle_layer(const TwinkleRecipe& r, Random& rnd) {
  IndexedImage layer(kWidth, kHeight);
  for (int i = 0; i < r.stars; ++i) {
    const int x = 2 * rnd.below(kWidth / 2), y = 2 * rnd.below(kHeight / 2);
    bright_star(layer, x, y, r, i < r.crosses);
  }
  return layer;
}

}  // namespace

std::array<IndexedImage, 4> build_star_layers() {
  Random rnd(0x5741525346494C44ull);
  std::array<IndexedImage, 4> layers;
  layers[0] = IndexedImage(kWidth, kHeight);
  milky_way(layers[0], rnd);
  faint_stars(layers[0], rnd);
  for (int i = 0; i < 3; ++i) layers[i + 1] = twinkle_layer(kTwinkle[i], rnd);
  return layers;
}

}  // namespace assetgen
