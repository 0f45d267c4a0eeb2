#include <cstdio>
#include <cstring>

#include "replay.h"

namespace replay {
namespace {

constexpr uint64_t FNV_BASIS = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// One FNV-1a step over a whole word; the shift brings the high bits of the product back down,
// where the next multiply spreads them again.
uint64_t mix(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * FNV_PRIME;
  return hash ^ (hash >> 32);
}

// The pixels as RGBA words (R in the low byte), two to a 64-bit word, in four lanes whose
// multiplies overlap; the lanes and the pixel count are folded together at the end.
template <typename PixelAt>
std::string hash_pixels(size_t count, PixelAt pixel) {
  uint64_t lanes[4] = {FNV_BASIS, FNV_BASIS + 1, FNV_BASIS + 2, FNV_BASIS + 3};
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (size_t k = 0; k < 4; ++k) {
      lanes[k] = mix(lanes[k], pixel(i + 2 * k) | static_cast<uint64_t>(pixel(i + 2 * k + 1)) << 32);
    }
  }
  uint64_t hash = mix(FNV_BASIS, count);
  for (; i < count; ++i) hash = mix(hash, pixel(i));
  for (const uint64_t lane : lanes) hash = mix(hash, lane);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace

std::string frame_hash(const std::vector<uint8_t>& rgba) {
  return hash_pixels(rgba.size() / 4, [&](size_t i) {
    uint32_t word;
    std::memcpy(&word, &rgba[4 * i], 4);
    return static_cast<uint64_t>(word);
  });
}

std::string frame_hash(const uint8_t* indices, size_t count, const uint32_t* palette) {
  uint64_t words[256];  // each colour (0xAARRGGBB) as the RGBA word it shows as, alpha 255
  for (int c = 0; c < 256; ++c) {
    words[c] = 0xFF000000u | (palette[c] >> 16 & 0xFF) | (palette[c] & 0xFF00) | (palette[c] & 0xFF) << 16;
  }
  return hash_pixels(count, [&](size_t i) { return words[indices[i]]; });
}

}  // namespace replay
