#include "preview.h"

#include <stdexcept>

#include <stb_image_write.h>

#include "sheet_layout.h"

namespace assetgen {

namespace {

constexpr int kScale = 3;

// 3 x 5 digits, a row a string, for the frame numbers.
constexpr const char* kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(size_t(w) * h * 3) {}
  void put(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = &rgb_[(size_t(y) * w_ + x) * 3];
    p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
  }
  void box(int x, int y, int w, int h, uint32_t c) {
    for (int i = 0; i < w; ++i) put(x + i, y, c), put(x + i, y + h - 1, c);
    for (int i = 0; i < h; ++i) put(x, y + i, c), put(x + w - 1, y + i, c);
  }
  void number(int x, int y, int value, uint32_t c) {
    const std::string text = std::to_string(value);
    for (int k = -1; k <= int(text.size()) * 4; ++k)  // a dark plate behind the digits
      for (int r = -1; r <= 5; ++r) put(x + k, y + r, 0x000000);
    for (size_t i = 0; i < text.size(); ++i)
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (kDigits[text[i] - '0'][r][k] == '#') put(x + int(i) * 4 + k, y + r, c);
  }
  void save(const std::string& path) const {
    if (!stbi_write_png(path.c_str(), w_, h_, 3, rgb_.data(), w_ * 3)) throw std::runtime_error("cannot write " + path);
  }

 private:
  int w_, h_;
  std::vector<uint8_t> rgb_;
};

uint32_t box_colour(int sprite) {
  if (sprite == kFont) return 0x40C040;
  if (sprite == kTiles) return 0xE08020;
  return 0xD040D0;
}

}  // namespace

void write_preview(const IndexedImage& sheet, const std::string& path) {
  Canvas canvas(sheet.width * kScale, sheet.height * kScale);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      const uint8_t v = sheet.at(x, y);
      const uint32_t checker = ((x / 8 + y / 8) % 2) ? 0x202028 : 0x2C2C36;
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) canvas.put(x * kScale + dx, y * kScale + dy, v ? vga_colour(v) : checker);
    }
  for (int id = 0; id < kSpriteCount; ++id) {
    const SpriteInfo& info = sprite_info(id);
    for (int f = 0; f < info.frame_count; ++f) {
      const Point at = frame_origin(id, f);
      canvas.box(at.x * kScale, at.y * kScale, info.width * kScale, info.height * kScale, box_colour(id));
      canvas.number(at.x * kScale + 2, at.y * kScale + 2, info.first_frame + f, 0xFFFF60);
    }
  }
  canvas.save(path);
}

}  // namespace assetgen
