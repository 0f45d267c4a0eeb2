// Reading the generated assets as the game reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asset_test {

// The assets folder the build writes (tests run from the build folder).
inline const std::string kAssets = "assets/";

// A PNG mapped to the default palette, nearest colour, as the game loads it; empty on failure.
struct Indexed {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
Indexed load_indexed(const std::string& path);

std::vector<uint8_t> read_bytes(const std::string& path);

}  // namespace asset_test
