// PNG files written chunk by chunk here, without libpng: pictures within the caps that cost the
// most to load, streamed to the file so that the test itself stays small.
#pragma once

#include <filesystem>

namespace png_bombs {

enum class Pixels {
  OneColour,    // 8-bit RGB
  // 8-bit RGB, every 24-bit colour in the picture, each once when the side is 4096: a picture
  // whose colours cannot be counted on to repeat.
  EveryColour,
  // 16-bit RGBA of random bytes, interlaced, every row Paeth-filtered and stored without
  // compression: the most work libpng has for each pixel and each byte.
  Noise16,
};

struct Bomb {
  int side = 16;  // the picture's width and height
  Pixels pixels = Pixels::OneColour;
  // Ahead of the pixels: compressed text chunks of 8 MB of zeros each inflated, of this type.
  int text_chunks = 0;
  const char* text_type = "zTXt";  // or "iTXt"
  // Ahead of the pixels: private chunks without data, 12 bytes each, which libpng reads and skips.
  long empty_chunks = 0;
};

void write(const std::filesystem::path& path, const Bomb& bomb);

}  // namespace png_bombs
