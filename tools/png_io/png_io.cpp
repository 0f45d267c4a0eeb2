/*
 * Writes PNG files with libpng and reads them through the game's `rt::decode_png`. `write` turns
 * 8-bit `Pixels` into an RGB or RGBA `Format` and hands it to `write_rows`. `write_rows` checks
 * the byte count against `row_bytes`, points at each row, then opens the file and libpng's structs
 * in a `Writer`. `write_with` sends the header, optional chunks and image under `setjmp`, and the
 * `Writer`'s destructor closes the file on every return path.
 */
#include "png_io/png_io.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "platform/core/decoders.h"

namespace png_io {
namespace {

// libpng's writing state and the file, released whatever happens.
struct Writer {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Writer() {
    png_destroy_write_struct(&png, &info);
    if (file != nullptr) std::fclose(file);
  }
};

// libpng reports an error by a long jump back here; nothing with a destructor lives in this frame.
bool write_with(Writer& w, int width, int height, const Format& format, std::vector<png_bytep>& row_pointers) {
  // A libpng error long-jumps back here so that `setjmp` returns nonzero; the `Writer` lives in
  // the caller's frame, so its destructor still runs after that jump.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), format.bit_depth,
               format.colour_type, format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!format.palette.empty()) {
    png_set_PLTE(w.png, w.info, format.palette.data(), static_cast<int>(format.palette.size()));
  }
  if (!format.palette_alpha.empty()) {
    png_set_tRNS(w.png, w.info, format.palette_alpha.data(), static_cast<int>(format.palette_alpha.size()), nullptr);
  }
  // For a grey or RGB picture the single transparent colour goes to tRNS by its address.
  if (format.transparent) png_set_tRNS(w.png, w.info, nullptr, 0, &*format.transparent);
  png_write_info(w.png, w.info);
  png_write_image(w.png, row_pointers.data());
  png_write_end(w.png, nullptr);
  // Flushing here makes a failed stdio write show up as false before the destructor closes the
  // file.
  return std::fflush(w.file) == 0;
}

// Bytes in one row of the format.
size_t row_bytes(int width, const Format& format) {
  const int samples = format.colour_type == PNG_COLOR_TYPE_RGB         ? 3
                      : format.colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                      : format.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1;
  // Rows round up to whole bytes: a 10-wide palette row at 2 bits is 20 bits, so 3 bytes, and a
  // 5-wide 16-bit RGB row is 240 bits, so 30 bytes.
  return (static_cast<size_t>(width) * samples * format.bit_depth + 7) / 8;
}

}  // namespace

std::optional<Pixels> read(const std::string& path, int channels) {
  rt::Picture picture;
  if (!rt::decode_png(path, channels, picture)) return std::nullopt;
  // Copies width × height × channels bytes, the size of the decoded picture.
  const size_t size = static_cast<size_t>(picture.width) * picture.height * channels;
  return Pixels{picture.width, picture.height, channels, {picture.pixels.get(), picture.pixels.get() + size}};
}

bool write(const std::string& path, const Pixels& pixels) {
  Format format;
  // Any channel count other than 4 is written as RGB.
  format.colour_type = pixels.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  return write_rows(path, pixels.width, pixels.height, format, pixels.bytes);
}

bool write_rows(const std::string& path, int width, int height, const Format& format,
                const std::vector<uint8_t>& rows) {
  const size_t stride = row_bytes(width, format);
  // A buffer of the wrong size returns false before any file is opened.
  if (rows.size() != stride * height) return false;
  std::vector<png_bytep> row_pointers(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) row_pointers[y] = const_cast<png_bytep>(rows.data() + y * stride);
  Writer w;
  w.file = std::fopen(path.c_str(), "wb");
  if (w.file == nullptr) return false;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (w.png == nullptr) return false;
  w.info = png_create_info_struct(w.png);
  return w.info != nullptr && write_with(w, width, height, format, row_pointers);
}

}  // namespace png_io
