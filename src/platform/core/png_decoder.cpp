// PNG decoding by libpng, into 8-bit RGB or RGBA.
//
// libpng reports an error by a long jump back to the setjmp in read_picture. Nothing with a
// destructor lives in that function's own frame: whatever must be freed after an error belongs
// to the Reader its caller holds.
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/core/decoders.h"

namespace rt {
namespace {

constexpr int SIGNATURE_BYTES = 8;
constexpr int IHDR_START = 8;  // the header chunk's length and type, then its width and height

// Chunks the game never reads, skipped unread: text (zTXt and iTXt compressed, 8 MB each inflated
// at most, a thousand of them), colour profiles and suggested palettes.
constexpr png_byte SKIPPED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT";

[[noreturn]] void on_error(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}  // a bad ancillary chunk is skipped quietly

// libpng's state and the row pointers, freed whether the decoding ended well or not.
struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<png_bytep[]> rows;
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool has_png_signature(FILE* file) {
  png_byte signature[SIGNATURE_BYTES];
  return std::fread(signature, 1, SIGNATURE_BYTES, file) == SIGNATURE_BYTES &&
         png_sig_cmp(signature, 0, SIGNATURE_BYTES) == 0;
}

// True when the header chunk, which follows the signature, claims more than MAX_PICTURE_SIDE
// either way (libpng refuses that too, but without saying why). The file is left after the signature.
bool claims_too_many_pixels(FILE* file) {
  png_byte start[IHDR_START + 8];
  const bool read = std::fread(start, 1, sizeof start, file) == sizeof start;
  std::fseek(file, SIGNATURE_BYTES, SEEK_SET);
  return read && std::memcmp(start + 4, "IHDR", 4) == 0 &&
         (png_get_uint_32(start + IHDR_START) > MAX_PICTURE_SIDE ||
          png_get_uint_32(start + IHDR_START + 4) > MAX_PICTURE_SIDE);
}

// Every kind of PNG delivered as 8-bit samples in `channels` channels.
void ask_for_8_bit(png_structp png, int channels) {
  png_set_strip_16(png);  // the high byte of a 16-bit sample
  png_set_expand(png);    // palette entries, 1-4 bit grey spread over 0-255, tRNS as alpha
  png_set_gray_to_rgb(png);
  if (channels == 3) {
    png_set_strip_alpha(png);
  } else {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // only where the picture has no alpha
  }
  png_set_interlace_handling(png);
}

bool read_picture(Reader& r, FILE* file, int channels, Picture& out) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, file);
  png_set_sig_bytes(r.png, SIGNATURE_BYTES);
  // libpng refuses a larger header itself, before any row is read.
  png_set_user_limits(r.png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, SKIPPED_CHUNKS, sizeof SKIPPED_CHUNKS / 5);
  png_read_info(r.png, r.info);
  ask_for_8_bit(r.png, channels);
  png_read_update_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  if (png_get_rowbytes(r.png, r.info) != row_bytes || png_get_bit_depth(r.png, r.info) != 8) return false;
  // Left uninitialised: the memory of a picture that claims its size but holds no rows is never touched.
  out.pixels = std::make_unique_for_overwrite<uint8_t[]>(row_bytes * height);
  r.rows = std::make_unique_for_overwrite<png_bytep[]>(height);
  for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = out.pixels.get() + y * row_bytes;
  png_read_image(r.png, r.rows.get());
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.channels = channels;
  return true;
}

Refusal decode(const std::string& path, int channels, Picture& out) {
  Refusal why = Refusal::None;
  const FilePtr file = open_to_decode(path, why);
  if (file == nullptr) return why;
  if (!has_png_signature(file.get())) return Refusal::NotPng;
  struct stat info;
  if (fstat(fileno(file.get()), &info) != 0) return Refusal::Unreadable;
  if (info.st_size > MAX_PICTURE_FILE_BYTES) return Refusal::PictureFileTooLarge;
  if (claims_too_many_pixels(file.get())) return Refusal::TooManyPixels;
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (r.png == nullptr) return Refusal::OutOfMemory;
  r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) return Refusal::OutOfMemory;
  Picture picture;
  if (!read_picture(r, file.get(), channels, picture)) return Refusal::Damaged;
  out = std::move(picture);
  return Refusal::None;
}

}  // namespace

bool decode_png(const std::string& path, int channels, Picture& out, Refusal* why) {
  Refusal refusal;
  try {
    refusal = decode(path, channels, out);
  } catch (const std::bad_alloc&) {
    refusal = Refusal::OutOfMemory;
  }
  if (why != nullptr) *why = refusal;
  return refusal == Refusal::None;
}

}  // namespace rt
