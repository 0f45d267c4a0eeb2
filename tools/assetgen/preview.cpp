/*
 * Draws two review pictures straight in RGB: the sprite sheet enlarged with each frame's box and
 * number, and the course with one strip per stage. Canvas holds the RGB pixels and clips every
 * put. SchemeColours swaps the four base colours, read from the sheet's swatches, for those of a
 * palette scheme. Each course strip is first drawn in sheet pixels into an IndexedImage, columns
 * first and then objects, and then halved into the canvas. This way the sheet_layout origins are
 * used as they stand.
 */
#include "preview.h"

#include <algorithm>
#include <stdexcept>

#include "png_io/png_io.h"
#include "sheet_layout.h"

namespace assetgen {

namespace {

// Each sheet pixel becomes a 3 x 3 block on the canvas.
constexpr int kScale = 3;

// 3 x 5 digits, a row a string, for the frame numbers.
constexpr const char* kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}};

// RGB pixels, three bytes each in row-major order; put ignores any point outside.
class Canvas {
 public:
  Canvas(int w, int h) : rgb_{w, h, 3, std::vector<uint8_t>(size_t(w) * h * 3)} {}
  void put(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= rgb_.width || y >= rgb_.height) return;
    uint8_t* p = &rgb_.bytes[(size_t(y) * rgb_.width + x) * 3];
    p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
  }
  // A one-pixel outline; the corners are drawn twice, which changes nothing.
  void box(int x, int y, int w, int h, uint32_t c) {
    for (int i = 0; i < w; ++i) put(x + i, y, c), put(x + i, y + h - 1, c);
    for (int i = 0; i < h; ++i) put(x, y + i, c), put(x + w - 1, y + i, c);
  }
  void number(int x, int y, int value, uint32_t c) {
    const std::string text = std::to_string(value);
    // A digit takes 4 pixels with its gap, and the plate reaches one pixel beyond on every side:
    // for "12", k runs from -1 to 8 and the rows from -1 to 5.
    for (int k = -1; k <= int(text.size()) * 4; ++k)  // a dark plate behind the digits
      for (int r = -1; r <= 5; ++r) put(x + k, y + r, 0x000000);
    for (size_t i = 0; i < text.size(); ++i)
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (kDigits[text[i] - '0'][r][k] == '#') put(x + int(i) * 4 + k, y + r, c);
  }
  void save(const std::string& path) const {
    if (!png_io::write(path, rgb_)) throw std::runtime_error("cannot write " + path);
  }

 private:
  png_io::Pixels rgb_;
};

// Font frames are boxed in green, terrain tiles in orange, and every other sprite in magenta.
uint32_t box_colour(int sprite) {
  if (sprite == kFont) return 0x40C040;
  if (sprite == kTiles) return 0xE08020;
  return 0xD040D0;
}

// ---- The course ----

constexpr int kSchemePalette[7] = {0, 1, 3, 4, 5, 6, 7};
// A palette scheme spans this many course columns; it is applied when the strip is halved below.
constexpr int kColumnsPerScheme = 64;
constexpr int kRows = 25;
constexpr int kCell = 16;  // sheet pixels of a tile

// Copies one 16 x 16 tile from `from` on the sheet into the strip, at strip pixel x and tile row
// `row`, leaving index 0 transparent.
void draw_cell(IndexedImage& strip, const IndexedImage& sheet, Point from, int x, int row) {
  for (int y = 0; y < kCell; ++y)
    for (int dx = 0; dx < kCell; ++dx)
      if (uint8_t v = sheet.at(from.x + dx, from.y + y)) strip.set(x + dx, row * kCell + y, v);
}

// Colours as the screen shows them: the base colours take the colours of a palette scheme.
class SchemeColours {
 public:
  // The four base indices are read from the sheet's swatch pixels, so they follow whatever the art
  // puts there.
  explicit SchemeColours(const IndexedImage& sheet) : sheet_(sheet) {
    for (int c = 0; c < 4; ++c) base_[c] = sheet.at(base_swatch(c).x, base_swatch(c).y);
  }
  uint32_t colour(uint8_t index, int scheme) const {
    // An index equal to a base colour takes the matching colour from the scheme's palette swatch;
    // any other index keeps its own colour. Schemes wrap after 7, so scheme 9 uses
    // kSchemePalette[2], which is palette 3.
    for (int c = 0; c < 4; ++c)
      if (index == base_[c]) {
        const Point swatch = palette_swatch(kSchemePalette[scheme % 7], c);
        return vga_colour(sheet_.at(swatch.x, swatch.y));
      }
    return vga_colour(index);
  }

 private:
  // A reference, so the sheet has to outlive this object.
  const IndexedImage& sheet_;
  uint8_t base_[4];
};

// One column as the game builds it: ceiling fill and edge, floor edge and fill.
void draw_column(IndexedImage& strip, const IndexedImage& sheet, const Record& r, int x, int fill) {
  // The codes are halved to tile numbers: a ceiling code of 10 gives tile 5.
  const int ceiling_rows = r[0], ceiling_code = r[1] / 2, floor_row = r[2], floor_code = r[3] / 2;
  // When the halved ceiling code is 0, neither the ceiling fill nor its edge is drawn.
  if (ceiling_code > 0) {
    for (int row = 0; row < ceiling_rows; ++row) draw_cell(strip, sheet, tile_origin(fill), x, row);
    // Edge codes above 63 are taken 44 lower, so 70 draws tile 26.
    draw_cell(strip, sheet, tile_origin(ceiling_code > 63 ? ceiling_code - 44 : ceiling_code), x, ceiling_rows);
  }
  // Floor codes above 32 draw a font frame instead of a tile: 33 gives font frame 0, the 'A' of
  // the first colour.
  const Point edge = floor_code > 32 ? frame_origin(kFont, floor_code - 33) : tile_origin(floor_code);
  draw_cell(strip, sheet, edge, x, floor_row);
  // The fill runs from just below the floor edge down to the last row, 24.
  for (int row = floor_row + 1; row < kRows; ++row) draw_cell(strip, sheet, tile_origin(fill), x, row);
}

void draw_object(IndexedImage& strip, const IndexedImage& sheet, const Record& r, int x) {
  // r[5] picks the sprite. Entries of -1 and codes above 8 draw nothing, and so does an object row
  // r[4] of 0.
  constexpr int kKinds[9] = {-1, kRocket, kFuelTank, -1, kMystery, -1, -1, -1, kBase};
  if (r[4] == 0 || r[5] > 8 || kKinds[r[5]] < 0) return;
  const int kind = kKinds[r[5]];
  const Point from = frame_origin(kind, 0);
  const SpriteInfo& info = sprite_info(kind);
  // The object is drawn at its frame 0, with its top at tile row r[4] and index 0 left clear.
  for (int y = 0; y < info.height; ++y)
    for (int dx = 0; dx < info.width; ++dx)
      if (uint8_t v = sheet.at(from.x + dx, from.y + y)) strip.set(x + dx, r[4] * kCell + y, v);
}

}  // namespace

void write_course_preview(const IndexedImage& sheet, const IndexedImage& sky, const Course& course,
                          const std::string& path) {
  // The canvas is as wide as the longest stage, at 8 canvas pixels a column. Each stage takes 25 *
  // 16 / 2 = 200 rows plus a 6-row gap.
  size_t widest = 0;
  for (const auto& stage : course.stages) widest = std::max(widest, stage.size());
  const int strip_height = kRows * kCell / 2, gap = 6;
  Canvas canvas(int(widest) * kCell / 2, int(course.stages.size()) * (strip_height + gap));
  const SchemeColours scheme(sheet);

  for (size_t s = 0; s < course.stages.size(); ++s) {
    const auto& stage = course.stages[s];
    IndexedImage strip(int(stage.size()) * kCell, kRows * kCell);
    for (int y = 0; y < strip.height; ++y)
      for (int x = 0; x < strip.width; ++x) strip.set(x, y, sky.at(x % sky.width, y % sky.height));
    for (size_t c = 0; c < stage.size(); ++c) {
      // Stages 0 to 2 fill with tile 14; later stages alternate by column, even columns taking 16
      // and odd ones 19.
      const int fill = s <= 2 ? 14 : (c % 2 ? 19 : 16);
      draw_column(strip, sheet, stage[c], int(c) * kCell, fill);
    }
    // Objects go on after every column has been drawn, so the terrain of the next column cannot
    // cover a wide object.
    for (size_t c = 0; c < stage.size(); ++c) draw_object(strip, sheet, stage[c], int(c) * kCell);
    // Halve to field pixels, showing the base colours in the scheme of each column.
    const int top = int(s) * (strip_height + gap);
    for (int y = 0; y < strip_height; ++y)
      for (int x = 0; x < strip.width / 2; ++x)
        canvas.put(x, top + y, scheme.colour(strip.at(2 * x, 2 * y), x / 8 / kColumnsPerScheme));
  }
  canvas.save(path);
}

void write_preview(const IndexedImage& sheet, const std::string& path) {
  Canvas canvas(sheet.width * kScale, sheet.height * kScale);
  const SchemeColours scheme(sheet);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      const uint8_t v = sheet.at(x, y);
      // The checker alternates every 8 sheet pixels and shows only where the index is 0; other
      // indices are shown in scheme 0.
      const uint32_t checker = ((x / 8 + y / 8) % 2) ? 0x202028 : 0x2C2C36;
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) canvas.put(x * kScale + dx, y * kScale + dy, v ? scheme.colour(v, 0) : checker);
    }
  // Each frame is boxed in its sprite's colour and numbered by its place in the whole frame table,
  // 2 pixels in from its corner.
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
