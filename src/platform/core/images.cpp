// Palette images: creation, loading, copies with clipping, stretching, pixel and palette access.
//
// Every copy is clipped once against both images, then runs an inner loop that tests nothing but
// the clear colour: after clipping, every pixel it touches lies inside both images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/decoders.h"
#include "platform/core/image_ops.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

struct ImageStore {
  std::vector<std::unique_ptr<Image>> images;  // handle -2 names images[0], -3 images[1], ...
  int32_t screen = 0;
  int32_t dest = 0;
  int32_t source = 0;
};

ImageStore& store() {
  static ImageStore s;
  return s;
}

int32_t add_image(std::unique_ptr<Image> image) {
  store().images.push_back(std::move(image));
  return -static_cast<int32_t>(store().images.size()) - 1;
}

std::unique_ptr<Image> blank_image(int width, int height) {
  auto image = std::make_unique<Image>();
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  std::memcpy(image->palette, default_palette(), sizeof image->palette);
  return image;
}

// The picture's colours mapped to the nearest default-palette entries.
std::unique_ptr<Image> indexed_image(const Picture& picture) {
  auto image = blank_image(picture.width, picture.height);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const uint8_t* px = &picture.pixels[3 * i];
    image->pixels[i] = static_cast<uint8_t>(nearest_default_euclidean(px[0], px[1], px[2]));
  }
  return image;
}

// One axis of a 1:1 copy: source span [s1, s2] placed at d. Moves the span's start past what
// lies before either image and returns how many pixels remain inside both (0 or less: none).
long clip_axis(long& s1, long s2, long& d, int source_size, int dest_size) {
  const long skip = std::max({0L, -s1, -d});
  s1 += skip;
  d += skip;
  return std::min({s2 - s1 + 1, source_size - s1, dest_size - d});
}

void copy_rect(const Image& src, Image& dst, long sx1, long sy1, long sx2, long sy2, long dx, long dy) {
  if (sx1 > sx2) std::swap(sx1, sx2);
  if (sy1 > sy2) std::swap(sy1, sy2);
  const long w = clip_axis(sx1, sx2, dx, src.width, dst.width);
  const long h = clip_axis(sy1, sy2, dy, src.height, dst.height);
  if (w <= 0 || h <= 0) return;
  // Unchecked from here: the clipped rectangle lies inside both images.
  for (long y = 0; y < h; ++y) {
    const uint8_t* from = &src.pixels[(sy1 + y) * src.width + sx1];
    uint8_t* to = &dst.pixels[(dy + y) * dst.width + dx];
    if (src.clear < 0) {
      std::memcpy(to, from, static_cast<size_t>(w));
    } else {
      copy_row_skipping(from, to, static_cast<size_t>(w), static_cast<uint8_t>(src.clear));
    }
  }
}

void stretch_rect(const Image& src, Image& dst, long sx1, long sy1, long sx2, long sy2) {
  if (sx1 > sx2) std::swap(sx1, sx2);
  if (sy1 > sy2) std::swap(sy1, sy2);
  if (sx2 - sx1 + 1 == dst.width && sy2 - sy1 + 1 == dst.height) {
    // Stretched to its own size, each source pixel lands on one destination pixel: a plain copy.
    copy_rect(src, dst, sx1, sy1, sx2, sy2, 0, 0);
    return;
  }
  const StretchPlan cols = plan_stretch(sx1, sx2, dst.width, src.width);
  const std::vector<int32_t> rows = stretch_map(sy1, sy2, dst.height, src.height);
  // Unchecked from here: the maps hold only positions inside the source, or -1.
  for (int y = 0; y < dst.height; ++y) {
    if (rows[y] < 0) continue;
    uint8_t* to = &dst.pixels[static_cast<size_t>(y) * dst.width];
    if (src.clear < 0 && y > 0 && rows[y] == rows[y - 1]) {
      // The same source row as the row above, with nothing skipped: the same pixels.
      std::memcpy(to + cols.begin, to - dst.width + cols.begin, static_cast<size_t>(cols.end - cols.begin));
    } else {
      stretch_row(&src.pixels[static_cast<size_t>(rows[y]) * src.width], to, cols, src.clear);
    }
  }
}

// Every pixel of the box between the corners (both included), clipped to the image, becomes `index`.
void fill_box(Image& image, long x1, long y1, long x2, long y2, uint8_t index) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0L);
  y1 = std::max(y1, 0L);
  x2 = std::min(x2, static_cast<long>(image.width) - 1);
  y2 = std::min(y2, static_cast<long>(image.height) - 1);
  if (x1 > x2) return;
  for (long y = y1; y <= y2; ++y) {
    std::memset(&image.pixels[y * image.width + x1], index, static_cast<size_t>(x2 - x1 + 1));
  }
}

bool valid_index(int index, Where where) {
  if (index >= 0 && index <= 255) return true;
  raise_error(ERROR_ILLEGAL_FUNCTION_CALL, where);
  return false;
}

}  // namespace

Image* image_of(int32_t handle) {
  if (handle == 0) handle = store().screen;
  const long i = -static_cast<long>(handle) - 2;
  if (i < 0 || i >= static_cast<long>(store().images.size())) return nullptr;
  return store().images[i].get();
}

int32_t screen_image_handle() { return store().screen; }
void set_screen_image(int32_t handle) { store().screen = handle; }

void reset_images() { store() = ImageStore{}; }

void image_to_rgba(const Image& image, uint8_t* out) {
  indices_to_rgba(image.pixels.data(), image.pixels.size(), image.palette, out);
}

void indices_to_rgba(const uint8_t* indices, size_t count, const uint32_t* palette, uint8_t* out) {
  // One 32-bit lookup per pixel: the palette turned into RGBA bytes once, up front.
  uint32_t rgba[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = palette[i];
    const uint8_t bytes[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
    std::memcpy(&rgba[i], bytes, 4);
  }
  // Eight pixels at a time, leaving in one 32-byte store. A run of one index (the black sky, a
  // terrain fill) takes one look-up for all eight.
  const uint8_t* p = indices;
  const size_t n = count;
  size_t i = 0;
  for (; i + 8 <= n; i += 8, p += 8) {
    uint64_t eight;
    std::memcpy(&eight, p, 8);
    if (eight == p[0] * 0x0101010101010101ull) {
      const uint32_t c = rgba[p[0]];
      const uint32_t colours[8] = {c, c, c, c, c, c, c, c};
      std::memcpy(out + 4 * i, colours, sizeof colours);
    } else {
      const uint32_t colours[8] = {rgba[p[0]], rgba[p[1]], rgba[p[2]], rgba[p[3]],
                                   rgba[p[4]], rgba[p[5]], rgba[p[6]], rgba[p[7]]};
      std::memcpy(out + 4 * i, colours, sizeof colours);
    }
  }
  for (; i < n; ++i, ++p) std::memcpy(out + 4 * i, &rgba[*p], 4);
}

}  // namespace rt

using rt::Image;
using rt::image_of;

int32_t new_image(int width, int height, int /*bits: always 8*/, Where where) {
  if (width <= 0 || height <= 0) {
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL, where);
    return -1;
  }
  return rt::add_image(rt::blank_image(width, height));
}

int32_t load_image_file(const std::string& path, int /*bits: always 8*/) {
  try {
    rt::Picture picture;
    if (!rt::load_png(path, 3, picture)) return -1;  // alpha plays no part
    return rt::add_image(rt::indexed_image(picture));
  } catch (const std::bad_alloc&) {
    rt::report_load_failure(path, rt::Refusal::OutOfMemory);
    return -1;  // a picture too large for the memory left is one that cannot be loaded
  }
}

int rgb(int r, int g, int b) {
  const Image* dest = image_of(rt::store().dest);
  const uint32_t* palette = dest != nullptr ? dest->palette : rt::default_palette();
  return rt::nearest_manhattan(palette, std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

void set_clear_color(int index, int32_t handle) {
  if (Image* image = image_of(handle)) image->clear = index >= 0 && index <= 255 ? index : -1;
}

void set_dest(int32_t handle) { rt::store().dest = handle; }
void set_source(int32_t handle) { rt::store().source = handle; }

void put_image(int32_t src, int dx, int dy) {
  const Image* s = image_of(src);
  if (s != nullptr) put_image(src, dx, dy, 0, 0, s->width - 1, s->height - 1);
}

void put_image(int32_t src, int dx, int dy, int sx1, int sy1, int sx2, int sy2) {
  const Image* s = image_of(src);
  Image* d = image_of(rt::store().dest);
  if (s != nullptr && d != nullptr) rt::copy_rect(*s, *d, sx1, sy1, sx2, sy2, dx, dy);
}

void put_image_stretch(int32_t src, int32_t dest) {
  const Image* s = image_of(src);
  if (s != nullptr) put_image_stretch(src, dest, 0, 0, s->width - 1, s->height - 1);
}

void put_image_stretch(int32_t src, int32_t dest, int sx1, int sy1, int sx2, int sy2) {
  const Image* s = image_of(src);
  Image* d = image_of(dest);
  if (s != nullptr && d != nullptr) rt::stretch_rect(*s, *d, sx1, sy1, sx2, sy2);
}

double point_pixel(double x, double y) {
  const Image* s = image_of(rt::store().source);
  if (s == nullptr) return -1;
  const double px = std::nearbyint(x), py = std::nearbyint(y);
  if (!(px >= 0 && py >= 0 && px < s->width && py < s->height)) return -1;  // NaN falls outside too
  return s->pixels[static_cast<size_t>(py) * s->width + static_cast<size_t>(px)];
}

uint32_t get_palette_color(int index, int32_t handle, Where where) {
  if (!rt::valid_index(index, where)) return 0;
  const Image* image = image_of(handle);
  return image != nullptr ? image->palette[index] | 0xFF000000u : 0;
}

void set_palette_color(int index, uint32_t colour, int32_t handle, Where where) {
  if (!rt::valid_index(index, where)) return;
  if (Image* image = image_of(handle)) image->palette[index] = colour;
}

void clear_screen() {
  if (Image* d = image_of(rt::store().dest)) std::fill(d->pixels.begin(), d->pixels.end(), 0);
}

void draw_line(int x1, int y1, int x2, int y2, int colour) {
  if (Image* d = image_of(rt::store().dest)) rt::fill_box(*d, x1, y1, x2, y2, static_cast<uint8_t>(colour));
}
