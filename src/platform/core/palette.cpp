// The standard VGA default palette and the nearest-colour searches over a palette.
#include <array>
#include <cmath>
#include <cstdint>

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

}  // namespace

const uint32_t* default_palette() { return DEFAULT_PALETTE.data(); }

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
