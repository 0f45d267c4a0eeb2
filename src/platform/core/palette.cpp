// The standard VGA default palette and the nearest-colour searches over a palette.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/core/image_ops.h"

namespace rt {
namespace {

// A 6-bit DAC level widened to 8 bits, rounded.
constexpr uint32_t widen(int v) { return static_cast<uint32_t>((v * 255 + 31) / 63); }

constexpr uint32_t colour6(int r, int g, int b) {
  return 0xFF000000u | widen(r) << 16 | widen(g) << 8 | widen(b);
}

// The palette's 216 colours from index 32 are nine rings of 24 hues; each ring runs through
// five levels of a component, from its lowest (lv[0]) to its highest (lv[4]).
constexpr int HUE_RING[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};
constexpr int RING_LEVELS[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // bright
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // dim
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // dark
};
constexpr int EGA[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr int GREYS[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

constexpr std::array<uint32_t, 256> make_default_palette() {
  std::array<uint32_t, 256> p{};
  for (int i = 0; i < 16; ++i) p[i] = colour6(EGA[i][0], EGA[i][1], EGA[i][2]);
  for (int i = 0; i < 16; ++i) p[16 + i] = colour6(GREYS[i], GREYS[i], GREYS[i]);
  for (int ring = 0; ring < 9; ++ring) {
    const int* lv = RING_LEVELS[ring];
    for (int h = 0; h < 24; ++h) {
      p[32 + ring * 24 + h] = colour6(lv[HUE_RING[h][0]], lv[HUE_RING[h][1]], lv[HUE_RING[h][2]]);
    }
  }
  for (int i = 248; i < 256; ++i) p[i] = colour6(0, 0, 0);
  return p;
}

constexpr std::array<uint32_t, 256> DEFAULT_PALETTE = make_default_palette();

int channel(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }

// The index of the entry at the smallest distance; only a strictly smaller distance replaces the
// best so far, so the lowest index wins a tie.
template <typename Distance>
int nearest(const uint32_t* palette, Distance distance_to) {
  int best = 0;
  long best_distance = distance_to(palette[0]);
  for (int i = 1; i < 256; ++i) {
    const long d = distance_to(palette[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

// The default palette's entries that can be nearest, by squared distance, to some colour of each
// cube of 16 x 16 x 16 colours: those no farther from the cube than the farthest corner of the
// entry that is nearest to all of it. The entry nearest to a colour is among its cube's, and so
// is every entry as near (a tie), so a search of a cube's entries in index order finds what a
// search of all 256 finds, with seven distances on average instead of 256.
class NearestInCubes {
 public:
  NearestInCubes() {
    for (int cube = 0; cube < CUBES * CUBES * CUBES; ++cube) {
      const int low[3] = {cube / (CUBES * CUBES) * SIDE, cube / CUBES % CUBES * SIDE, cube % CUBES * SIDE};
      long nearest_farthest = std::numeric_limits<long>::max();
      for (int i = 0; i < 256; ++i) nearest_farthest = std::min(nearest_farthest, farthest_distance(i, low));
      first_.push_back(static_cast<uint32_t>(entries_.size()));
      for (int i = 0; i < 256; ++i) {
        if (first_of_its_colour(i) && nearest_distance(i, low) <= nearest_farthest) entries_.push_back(static_cast<uint8_t>(i));
      }
    }
    first_.push_back(static_cast<uint32_t>(entries_.size()));
  }

  int find(int r, int g, int b) const {
    const int cube = ((r / SIDE) * CUBES + g / SIDE) * CUBES + b / SIDE;
    int best = 0;
    long best_distance = std::numeric_limits<long>::max();
    for (uint32_t k = first_[cube]; k < first_[cube + 1]; ++k) {
      const uint32_t c = DEFAULT_PALETTE[entries_[k]];
      const long dr = channel(c, 16) - r, dg = channel(c, 8) - g, db = channel(c, 0) - b;
      const long d = dr * dr + dg * dg + db * db;
      if (d < best_distance) {
        best = entries_[k];
        best_distance = d;
      }
    }
    return best;
  }

 private:
  static constexpr int SIDE = 16;
  static constexpr int CUBES = 256 / SIDE;

  // An entry repeating an earlier one's colour is never the nearest: the earlier wins the tie.
  static bool first_of_its_colour(int i) {
    return std::find(DEFAULT_PALETTE.begin(), DEFAULT_PALETTE.begin() + i, DEFAULT_PALETTE[i]) == DEFAULT_PALETTE.begin() + i;
  }
  // Squared distances from entry i to the nearest and the farthest colour of the cube from `low`.
  static long nearest_distance(int i, const int* low) { return cube_distance(i, low, false); }
  static long farthest_distance(int i, const int* low) { return cube_distance(i, low, true); }
  static long cube_distance(int i, const int* low, bool farthest) {
    long sum = 0;
    for (int k = 0; k < 3; ++k) {
      const int v = channel(DEFAULT_PALETTE[i], 16 - 8 * k), lo = low[k], hi = low[k] + SIDE - 1;
      const long d = farthest ? std::max(std::abs(v - lo), std::abs(v - hi)) : v < lo ? lo - v : v > hi ? v - hi : 0;
      sum += d * d;
    }
    return sum;
  }

  std::vector<uint32_t> first_;  // cube c's entries are entries_[first_[c]] to entries_[first_[c + 1] - 1]
  std::vector<uint8_t> entries_;
};

}  // namespace

const uint32_t* default_palette() { return DEFAULT_PALETTE.data(); }

int nearest_default_euclidean(int r, int g, int b) {
  static const NearestInCubes cubes;
  return cubes.find(r, g, b);
}

int nearest_euclidean(const uint32_t* palette, int r, int g, int b) {
  return nearest(palette, [&](uint32_t c) {
    const long dr = channel(c, 16) - r, dg = channel(c, 8) - g, db = channel(c, 0) - b;
    return dr * dr + dg * dg + db * db;
  });
}

int nearest_manhattan(const uint32_t* palette, int r, int g, int b) {
  return nearest(palette, [&](uint32_t c) {
    return long{std::abs(channel(c, 16) - r) + std::abs(channel(c, 8) - g) + std::abs(channel(c, 0) - b)};
  });
}

}  // namespace rt
