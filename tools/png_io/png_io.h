// PNG files for the tools and the tests: written by libpng, read by the game's own decoder, so
// that a test reads a picture exactly as the game would.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace png_io {

// 8-bit pixels, row after row, `channels` bytes each (3: RGB, 4: RGBA).
struct Pixels {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> bytes;
};

// The picture as 8-bit RGB (channels 3) or RGBA (channels 4); nothing when the game could not
// load it.
std::optional<Pixels> read(const std::string& path, int channels);

// Writes 8-bit RGB or RGBA pixels; false when the file cannot be written.
bool write(const std::string& path, const Pixels& pixels);

// Any kind of PNG, for tests of the decoder: the header's fields and optional chunks.
struct Format {
  int bit_depth = 8;                       // 1, 2, 4, 8 or 16, as the colour type allows
  int colour_type = PNG_COLOR_TYPE_RGB;    // PNG_COLOR_TYPE_*
  bool interlaced = false;                 // Adam7
  std::vector<png_color> palette;          // PLTE, for the palette kind
  std::vector<png_byte> palette_alpha;     // tRNS of a palette picture
  std::optional<png_color_16> transparent;  // tRNS of a grey or RGB picture
};

// Writes rows already in the format's own layout (samples packed below 8 bits, 16-bit samples
// high byte first, no filter byte); false when the file cannot be written.
bool write_rows(const std::string& path, int width, int height, const Format& format,
                const std::vector<uint8_t>& rows);

}  // namespace png_io
