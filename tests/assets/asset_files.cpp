#include "asset_files.h"

#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "platform/core/image_ops.h"
#include "platform/core/runtime_core.h"

namespace asset_test {

Indexed load_indexed(const std::string& path) {
  Indexed image;
  int channels = 0;
  stbi_uc* rgba = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
  if (!rgba) return {};
  image.pixels.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const stbi_uc* p = rgba + 4 * i;
    image.pixels[i] = uint8_t(rt::nearest_euclidean(rt::default_palette(), p[0], p[1], p[2]));
  }
  stbi_image_free(rgba);
  return image;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace asset_test
