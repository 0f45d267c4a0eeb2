/*
 * Loads a PNG as RGB and maps each pixel to the nearest colour of the default palette, the way the
 * game loads it, and reads a file whole into bytes.
 */
#include "asset_files.h"

#include <fstream>
#include <iterator>

#include "platform/core/image_ops.h"
#include "platform/core/runtime_core.h"
#include "png_io/png_io.h"

namespace asset_test {

Indexed load_indexed(const std::string& path) {
  // Asking for three channels puts pixel i at byte 3 x i; a failed read returns a 0 x 0 Indexed
  // with no pixels.
  const std::optional<png_io::Pixels> rgb = png_io::read(path, 3);
  if (!rgb) return {};
  Indexed image{rgb->width, rgb->height, std::vector<uint8_t>(size_t(rgb->width) * rgb->height)};
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = &rgb->bytes[3 * i];
    image.pixels[i] = uint8_t(rt::nearest_euclidean(rt::default_palette(), p[0], p[1], p[2]));
  }
  return image;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace asset_test
