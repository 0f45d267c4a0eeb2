// An 8-bit picture in the default VGA palette, as the game loads its images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major palette indices

  IndexedImage() = default;
  IndexedImage(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  void set(int x, int y, uint8_t index) {
    if (contains(x, y)) pixels[size_t(y) * width + x] = index;
  }
  // Copies `src` with its top-left corner at (x, y), skipping index 0 as the game does.
  void blit(const IndexedImage& src, int x, int y);
  void fill_rect(int x, int y, int w, int h, uint8_t index);
};

// The 0xAARRGGBB colour of a default-palette entry.
uint32_t vga_colour(uint8_t index);

// True when loading the colour of `index` maps back to `index` itself: the game maps each PNG
// colour to the nearest default entry and takes the lowest index among equals, so a colour
// that an earlier entry repeats (black at 16 and 248-255) would come back as that entry.
bool survives_loading(uint8_t index);

// Writes the picture as an RGB PNG in the palette's colours; throws for an index that would
// not load back as itself.
void write_png(const IndexedImage& image, const std::string& path);

}  // namespace assetgen
