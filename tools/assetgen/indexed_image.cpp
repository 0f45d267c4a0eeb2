/*
 * Draws into 8-bit palette pictures and writes them out as RGB PNGs in the default palette's
 * colours. blit and fill_rect both write through set, so anything that falls outside the picture
 * is dropped. write_png turns each index into its colour with vga_colour, after checking with
 * survives_loading that the index would come back as itself. The survives_loading table is built
 * once, on its first call.
 */
#include "indexed_image.h"

#include <array>
#include <stdexcept>

#include "platform/core/image_ops.h"
#include "platform/core/runtime_core.h"
#include "png_io/png_io.h"

namespace assetgen {

// Only the destination is clipped, by set, so a source that hangs off an edge still draws its
// visible part.
void IndexedImage::blit(const IndexedImage& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx)
      if (uint8_t v = src.at(sx, sy)) set(x + sx, y + sy, v);
}

// A w or h of 0 or less draws nothing, and cells outside the picture are dropped by set.
void IndexedImage::fill_rect(int x, int y, int w, int h, uint8_t index) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) set(xx, yy, index);
}

uint32_t vga_colour(uint8_t index) { return rt::default_palette()[index]; }

bool survives_loading(uint8_t index) {
  // Worked out once for every entry: write_png asks for each pixel, and the nearest-colour
  // search over the whole palette was most of the generator's time.
  static const std::array<bool, 256> survives = [] {
    std::array<bool, 256> table{};
    for (int i = 0; i < 256; ++i) {
      const uint32_t c = vga_colour(uint8_t(i));
      // The colour is split into its red, green and blue bytes and searched for again. An entry
      // whose colour an earlier entry repeats finds that earlier index, so it is marked false.
      table[size_t(i)] = rt::nearest_euclidean(rt::default_palette(), int(c >> 16) & 0xFF, int(c >> 8) & 0xFF,
                                                int(c) & 0xFF) == i;
    }
    return table;
  }();
  return survives[index];
}

void write_png(const IndexedImage& image, const std::string& path) {
  // Three bytes a pixel, row-major like pixels, so pixel i fills bytes 3i to 3i + 2.
  png_io::Pixels rgb{image.width, image.height, 3, std::vector<uint8_t>(size_t(image.width) * image.height * 3)};
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // The first index that would not survive stops the whole write; since png_io::write comes
    // after the loop, nothing reaches the path then.
    if (!survives_loading(image.pixels[i]))
      throw std::runtime_error(path + ": palette index " + std::to_string(image.pixels[i]) +
                               " would load as another entry of the same colour");
    const uint32_t c = vga_colour(image.pixels[i]);
    // Red, green and blue come from the low three bytes; the alpha byte is dropped.
    rgb.bytes[3 * i] = uint8_t(c >> 16);
    rgb.bytes[3 * i + 1] = uint8_t(c >> 8);
    rgb.bytes[3 * i + 2] = uint8_t(c);
  }
  if (!png_io::write(path, rgb)) throw std::runtime_error("cannot write " + path);
}

}  // namespace assetgen
