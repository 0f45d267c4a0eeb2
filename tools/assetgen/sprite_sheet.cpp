#include "sprite_sheet.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "art_text.h"
#include "sheet_layout.h"

namespace assetgen {

namespace {

// Art-file names of the sprites drawn from pictures, by sprite id (empty: made here).
constexpr std::array<const char*, kSpriteCount> kArtNames = {
    "rocket", "fuel-tank", "mystery", "base", "fireball", "ufo", "ship", "ship-explosion", "bomb",
    "bomb-explosion", "ufo-explosion", "reserve-ship", "loop-flag", "points", "explosion", "", "", "", "", ""};

// The font's five colours: the upper half of a glyph light, the lower half full, and a shadow.
struct FontColour {
  uint8_t top, bottom, shadow;
};
constexpr FontColour kGlyphColours[kFontColours] = {
    {15, 7, 8},      // white
    {64, 40, 112},   // red
    {14, 44, 116},   // yellow
    {11, 52, 124},   // cyan
    {13, 35, 107},   // magenta-violet
};

constexpr const char* kStageLabels[6] = {"1ST", "2ND", "3RD", "4TH", "5TH", "BASE"};
constexpr int kStageLabelColour = 3;
constexpr int kStageBarAhead = 6, kStageBarReached = 7;

// Copies a picture drawn in field pixels (doubled) or sheet pixels (1:1) onto the sheet.
void place(IndexedImage& sheet, const IndexedImage& picture, Point at, int width, int height) {
  const int scale = width / picture.width;
  if ((scale != 1 && scale != 2) || picture.width * scale != width || picture.height * scale != height)
    throw std::runtime_error("picture of " + std::to_string(picture.width) + "x" +
                             std::to_string(picture.height) + " does not fit a frame of " +
                             std::to_string(width) + "x" + std::to_string(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (uint8_t v = picture.at(x / scale, y / scale)) sheet.set(at.x + x, at.y + y, v);
}

void place_frame(IndexedImage& sheet, int sprite, int frame, const IndexedImage& picture) {
  const SpriteInfo& info = sprite_info(sprite);
  place(sheet, picture, frame_origin(sprite, frame), info.width, info.height);
}

void place_art_sprites(IndexedImage& sheet, const ArtBook& art) {
  for (int id = 0; id < kSpriteCount; ++id) {
    if (*kArtNames[id] == '\0') continue;
    for (int f = 0; f < sprite_info(id).frame_count; ++f) place_frame(sheet, id, f, art.get(kArtNames[id], f));
  }
}

// Tiles come from "tile <n>" pictures; a cell that no tile number names shows the ground fill.
void place_tiles(IndexedImage& sheet, const ArtBook& art) {
  const SpriteInfo& info = sprite_info(kTiles);
  for (int cell = 0; cell < info.frame_count; ++cell) place_frame(sheet, kTiles, cell, art.get("tile", 14));
  for (int t = 0; t < kTileCount; ++t) {
    const Point at = tile_origin(t);
    sheet.fill_rect(at.x, at.y, info.width, info.height, 0);
    place(sheet, art.get("tile", t), at, info.width, info.height);
  }
}

// A glyph in one colour, with a shadow one field pixel down-right. The upper half of its ink,
// and a row more, is light and the rest full colour, so the small "." that doubles as the
// laser shot is light all over.
IndexedImage coloured_glyph(const IndexedImage& ink, const FontColour& colour) {
  IndexedImage glyph(ink.width, ink.height);
  int first = ink.height, last = -1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.at(x, y)) {
        glyph.set(x + 1, y + 1, colour.shadow);
        first = std::min(first, y);
        last = std::max(last, y);
      }
  const int light_rows = (last - first + 1) / 2 + 1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.at(x, y)) glyph.set(x, y, y < first + light_rows ? colour.top : colour.bottom);
  return glyph;
}

const IndexedImage& glyph_ink(const ArtBook& art, char c) {
  return art.get("glyph", int(kFontString.find(c)));
}

void place_font(IndexedImage& sheet, const ArtBook& art) {
  for (int c = 0; c < kFontColours; ++c)
    for (size_t g = 0; g + 1 < kFontString.size(); ++g)  // the space stays empty
      place_frame(sheet, kFont, c * int(kFontString.size()) + int(g),
                  coloured_glyph(art.get("glyph", int(g)), kGlyphColours[c]));
}

// Stage labels are written in the font, centred in their 32 x 8 frame.
void place_stage_labels(IndexedImage& sheet, const ArtBook& art) {
  const SpriteInfo& info = sprite_info(kStageBar);
  for (int s = 0; s < 6; ++s) {
    const std::string_view text = kStageLabels[s];
    IndexedImage label(info.width / 2, info.height / 2);
    const int left = (label.width - 8 * int(text.size())) / 2;
    for (size_t i = 0; i < text.size(); ++i)
      label.blit(coloured_glyph(glyph_ink(art, text[i]), kGlyphColours[kStageLabelColour]), left + 8 * int(i), 0);
    place_frame(sheet, kStageBar, s, label);
  }
  place_frame(sheet, kStageBar, kStageBarAhead, art.get("stage-bar", kStageBarAhead));
  place_frame(sheet, kStageBar, kStageBarReached, art.get("stage-bar", kStageBarReached));
}

// Gauge frame f shows a cell holding 8 - f units: that many columns lit from the left.
void place_fuel_gauge(IndexedImage& sheet, const ArtBook& art) {
  const IndexedImage& full = art.get("fuel-gauge", 0);
  const IndexedImage& empty = art.get("fuel-gauge", 8);
  for (int f = 0; f < 9; ++f) {
    IndexedImage cell = empty;
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < 8 - f; ++x) cell.set(x, y, full.at(x, y));
    place_frame(sheet, kFuelGauge, f, cell);
  }
}

struct Palettes {
  std::array<std::array<uint8_t, 4>, kPaletteCount> colours{};
};

// palettes.txt: one palette a line, "<name> <edge light> <edge> <fill> <fill dark>" as indices.
Palettes read_palettes(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Palettes p;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (n == kPaletteCount) throw std::runtime_error(path + ": more than eight palettes");
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    for (uint8_t& c : p.colours[n]) {
      int v = -1;
      if (!(fields >> v) || v < 1 || v > 255) throw std::runtime_error(path + ": bad palette line: " + line);
      c = uint8_t(v);
    }
    ++n;
  }
  if (n != kPaletteCount) throw std::runtime_error(path + ": fewer than eight palettes");
  return p;
}

// The swatch block: the base colours are the legend's terrain characters '1' to '4'.
void place_swatches(IndexedImage& sheet, const Legend& legend, const Palettes& palettes) {
  for (int c = 0; c < 4; ++c) {
    const Point b = base_swatch(c);
    sheet.set(b.x, b.y, legend.index_of(char('1' + c)));
    for (int p = 0; p < kPaletteCount; ++p) {
      const Point s = palette_swatch(p, c);
      sheet.set(s.x, s.y, palettes.colours[p][c]);
    }
  }
}

}  // namespace

IndexedImage build_sprite_sheet(const std::string& art_dir) {
  const Legend legend = Legend::read(art_dir + "/legend.txt");
  ArtBook art;
  for (const char* file : {"sprites.txt", "tiles.txt", "font.txt"}) art.read(art_dir + "/" + file, legend);

  IndexedImage sheet(kSheetWidth, kSheetHeight);
  place_art_sprites(sheet, art);
  place_tiles(sheet, art);
  place_fuel_gauge(sheet, art);
  place_font(sheet, art);
  place_stage_labels(sheet, art);
  place_swatches(sheet, legend, read_palettes(art_dir + "/palettes.txt"));
  return sheet;
}

}  // namespace assetgen
