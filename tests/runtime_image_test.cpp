// The palette image model: default palette, nearest colours, copies, stretches, pixels, boxes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "platform/core/image_ops.h"
#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "png_io/png_io.h"
#include "runtime_fresh.h"
#include "support/case_names.h"

namespace {

constexpr uint8_t BACKGROUND = 200;

class ImageTest : public FreshRuntime {
 protected:

  // A new image whose pixel (x, y) holds first + x + y * width.
  static int32_t numbered_image(int width, int height, int first = 1) {
    const int32_t h = new_image(width, height, 256);
    auto& pixels = rt::image_of(h)->pixels;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(first + i);
    return h;
  }
  static int32_t filled_image(int width, int height, uint8_t value) {
    const int32_t h = new_image(width, height, 256);
    std::fill(rt::image_of(h)->pixels.begin(), rt::image_of(h)->pixels.end(), value);
    return h;
  }
  static int pixel(int32_t h, int x, int y) { return rt::image_of(h)->pixels[y * rt::image_of(h)->width + x]; }
};

uint32_t opaque(int r, int g, int b) { return 0xFF000000u | r << 16 | g << 8 | b; }

TEST_F(ImageTest, DefaultPaletteHoldsTheWidenedVgaColours) {
  const uint32_t* p = rt::default_palette();
  for (int i : {0, 16, 248, 249, 250, 251, 252, 253, 254, 255}) EXPECT_EQ(p[i], opaque(0, 0, 0)) << i;
  EXPECT_EQ(p[1], opaque(0, 0, 170));     // 42 -> 170
  EXPECT_EQ(p[6], opaque(170, 85, 0));    // brown: 21 -> 85
  EXPECT_EQ(p[15], opaque(255, 255, 255));
  EXPECT_EQ(p[31], opaque(255, 255, 255));
  EXPECT_EQ(p[17], opaque(20, 20, 20));   // 5 -> 20.2
  EXPECT_EQ(p[19], opaque(45, 45, 45));   // 11 -> 44.5..., rounded up
  EXPECT_EQ(p[33], opaque(65, 0, 255));   // 16 -> 64.8
  EXPECT_EQ(p[56], opaque(125, 125, 255));
  EXPECT_EQ(p[104], opaque(0, 0, 113));   // 28 -> 113.3
  EXPECT_EQ(p[200], opaque(32, 32, 65));
  EXPECT_EQ(p[247], opaque(45, 49, 65));
}

TEST_F(ImageTest, NewImageIsBlackWithTheDefaultPaletteAndNoClearColour) {
  const int32_t a = new_image(3, 2, 256), b = new_image(1, 1, 256);
  EXPECT_LT(a, -1);
  EXPECT_LT(b, -1);
  EXPECT_NE(a, b);
  const rt::Image* image = rt::image_of(a);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(image->clear, -1);
  EXPECT_TRUE(std::equal(image->palette, image->palette + 256, rt::default_palette()));
  EXPECT_EQ(rt::image_of(-1), nullptr);
  EXPECT_EQ(rt::image_of(0), nullptr);  // no screen yet
  set_screen(b);
  EXPECT_EQ(rt::image_of(0), rt::image_of(b));
}

TEST_F(ImageTest, RgbTakesTheFirstEntryNearestBySumOfDifferences) {
  set_dest(new_image(1, 1, 256));
  EXPECT_EQ(rgb(0, 0, 0), 0);
  EXPECT_EQ(rgb(255, 255, 255), 15);
  EXPECT_EQ(rgb(140, 150, 205), 26);  // grey 146 by the sum (69); grey 162 is nearer in a straight line
  EXPECT_EQ(rgb(220, 140, 85), 12);   // entries 12 and 64 both lie 90 away: the first wins
  EXPECT_EQ(rgb(-40, 0, 300), rgb(0, 0, 255));
}

TEST_F(ImageTest, RgbSearchesTheDestinationPalette) {
  const int32_t image = new_image(1, 1, 256);
  set_palette_color(200, opaque(0, 0, 0), image);
  set_palette_color(0, opaque(255, 255, 255), image);
  set_dest(image);
  EXPECT_EQ(rgb(0, 0, 0), 16);
  EXPECT_EQ(rgb(255, 255, 255), 0);
}

class LoadedImageTest : public ImageTest {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("terravex-image-" + std::to_string(getpid()));
  void SetUp() override {
    ImageTest::SetUp();
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    ImageTest::TearDown();
  }
  std::string write_png(const std::vector<uint8_t>& rgba, int width) {
    const std::string path = (dir / "picture.png").string();
    const int height = static_cast<int>(rgba.size() / 4) / width;
    EXPECT_TRUE(png_io::write(path, {width, height, 4, rgba}));
    return path;
  }
};

TEST_F(LoadedImageTest, ColoursMapToTheNearestEntryInAStraightLineLowestIndexFirst) {
  const std::string path = write_png(
      {
          0, 0, 0, 255,         // black: entries 0, 16 and 248-255; 0 wins
          255, 255, 255, 0,     // white, fully transparent: alpha plays no part; 15 before 31
          140, 150, 205, 255,   // nearest in a straight line: grey 162 (27)
          0, 0, 170, 128,       // exactly entry 1
          170, 85, 0, 255,      // exactly entry 6
          250, 140, 140, 255,   // near (255, 125, 125), entry 64
      },
      3);
  const int32_t h = load_image_file(path, 256);
  ASSERT_LT(h, -1);
  const rt::Image* image = rt::image_of(h);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{0, 15, 27, 1, 6, 64}));
  EXPECT_TRUE(std::equal(image->palette, image->palette + 256, rt::default_palette()));
}

// Pictures are mapped by a search of the few entries that can be nearest within a colour's cube
// of 16 x 16 x 16: it finds what the search of all 256 finds, ties included, here for every
// colour whose levels lie at the edges or in the middle of the cubes, and for others at random.
// (Every one of the 16.7 million colours was checked once, which takes too long to repeat here.)
TEST(NearestDefaultColour, IsTheEntryTheSearchOfAllFindsForEveryColourTried) {
  std::vector<int> levels;
  for (int v = 0; v < 256; ++v) {
    if (v % 16 == 0 || v % 16 == 7 || v % 16 == 15) levels.push_back(v);
  }
  const auto expect_same = [](int r, int g, int b) {
    ASSERT_EQ(rt::nearest_default_euclidean(r, g, b), rt::nearest_euclidean(rt::default_palette(), r, g, b))
        << "colour " << r << ", " << g << ", " << b;
  };
  for (const int r : levels) {
    for (const int g : levels) {
      for (const int b : levels) expect_same(r, g, b);
    }
  }
  std::mt19937 random(3);
  for (int i = 0; i < 100000; ++i) expect_same(random() & 0xFF, random() & 0xFF, random() & 0xFF);
}

TEST_F(LoadedImageTest, MissingOrUndecodableFileGivesMinusOne) {
  EXPECT_EQ(load_image_file((dir / "none.png").string(), 256), -1);
  std::ofstream((dir / "broken.png").string()) << "not a picture";
  EXPECT_EQ(load_image_file((dir / "broken.png").string(), 256), -1);
  EXPECT_TRUE(headless::error_log().empty());
}

// ---- Every kind of PNG ----

// One kind of PNG holding a small picture: its samples (one value a channel, bit depth wide) row
// after row, and the palette indices it must load as.
struct PngKind {
  const char* name;
  int colour_type;
  int bit_depth;
  bool interlaced;
  int width;
  std::vector<uint16_t> samples;
  std::vector<uint8_t> indices;
  std::vector<png_color> palette = {};
  std::vector<png_byte> palette_alpha = {};
  std::optional<png_color_16> transparent = {};
};

void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

// The samples packed as the PNG stores them: below 8 bits several to a byte, the first in the
// high bits; 16 bits high byte first; each row starting on a new byte.
std::vector<uint8_t> pack_rows(const PngKind& kind, int samples_per_row) {
  std::vector<uint8_t> rows;
  int bits_used = 8;
  for (size_t i = 0; i < kind.samples.size(); ++i) {
    const uint16_t v = kind.samples[i];
    if (kind.bit_depth == 16) {
      rows.insert(rows.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
      continue;
    }
    if (bits_used == 8 || i % samples_per_row == 0) {
      rows.push_back(0);
      bits_used = 0;
    }
    bits_used += kind.bit_depth;
    rows.back() |= static_cast<uint8_t>(v << (8 - bits_used));
  }
  return rows;
}

class PngKindTest : public LoadedImageTest, public ::testing::WithParamInterface<PngKind> {};

TEST_P(PngKindTest, LoadsAsItsNearestPaletteIndices) {
  const PngKind& kind = GetParam();
  const int channels = kind.colour_type == PNG_COLOR_TYPE_RGB         ? 3
                       : kind.colour_type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                       : kind.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
  const int height = static_cast<int>(kind.indices.size()) / kind.width;
  png_io::Format format{kind.bit_depth, kind.colour_type, kind.interlaced, kind.palette, kind.palette_alpha,
                        kind.transparent};
  const std::string path = (dir / "kind.png").string();
  ASSERT_TRUE(png_io::write_rows(path, kind.width, height, format, pack_rows(kind, kind.width * channels)));
  const int32_t h = load_image_file(path, 256);
  ASSERT_LT(h, -1);
  EXPECT_EQ(rt::image_of(h)->width, kind.width);
  EXPECT_EQ(rt::image_of(h)->pixels, kind.indices);
}

// The sixteen colours of entries 0-15, as RGB samples.
std::vector<uint16_t> first_sixteen(int alpha_step = -1) {
  std::vector<uint16_t> samples;
  for (int i = 0; i < 16; ++i) {
    const uint32_t c = rt::default_palette()[i];
    samples.insert(samples.end(), {static_cast<uint16_t>(c >> 16 & 0xFF), static_cast<uint16_t>(c >> 8 & 0xFF),
                                   static_cast<uint16_t>(c & 0xFF)});
    if (alpha_step >= 0) samples.push_back(static_cast<uint16_t>(i * alpha_step));
  }
  return samples;
}

// The same samples widened to 16 bits with a low byte of 0xFF, which only the high byte's reading ignores.
std::vector<uint16_t> widened(std::vector<uint16_t> samples) {
  for (uint16_t& v : samples) v = static_cast<uint16_t>(v << 8 | 0xFF);
  return samples;
}

const std::vector<uint8_t> SIXTEEN = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const std::vector<png_color> FOUR_COLOURS = {{0, 0, 170}, {170, 85, 0}, {255, 255, 85}, {140, 150, 205}};

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PngKindTest,
    ::testing::Values(
        PngKind{"RGB8", PNG_COLOR_TYPE_RGB, 8, false, 8, first_sixteen(), SIXTEEN},
        PngKind{"RGB8Interlaced", PNG_COLOR_TYPE_RGB, 8, true, 8, first_sixteen(), SIXTEEN},
        PngKind{"RGBA8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 8, first_sixteen(17), SIXTEEN},
        PngKind{"RGB16", PNG_COLOR_TYPE_RGB, 16, false, 8, widened(first_sixteen()), SIXTEEN},
        PngKind{"RGBA16Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 8, widened(first_sixteen(17)), SIXTEEN},
        // (0, 0, 170) is transparent: it keeps its colour all the same.
        PngKind{"RGB8WithTransparentColour", PNG_COLOR_TYPE_RGB, 8, false, 8, first_sixteen(), SIXTEEN, {}, {},
                png_color_16{0, 0, 0, 170, 0}},
        // Greys 0, 85, 170, 255 by two bits; 1 and 4 bits spread likewise.
        PngKind{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, 3, {0, 1, 1}, {0, 15, 15}},
        PngKind{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, 4, {0, 1, 2, 3}, {0, 8, 7, 15}},
        PngKind{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, 5, {0, 5, 8, 10, 15}, {0, 8, 25, 7, 15}},
        PngKind{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, 4, {82, 83, 162, 255}, {22, 8, 27, 15}},
        // 0x52FF reads as 82 (entry 22): rounded to the nearest 8-bit level it would be 83 (entry 8).
        PngKind{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, 3, {0x52FF, 0x5300, 0xFFFF}, {22, 8, 15}},
        PngKind{"Grey8WithTransparentLevel", PNG_COLOR_TYPE_GRAY, 8, false, 2, {85, 170}, {8, 7}, {}, {},
                png_color_16{0, 0, 0, 0, 85}},
        PngKind{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 2, {85, 0, 170, 255}, {8, 7}},
        PngKind{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 2, {0x52FF, 0, 0xFFFF, 0xFFFF}, {22, 15}},
        PngKind{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, 4, {3, 2, 1, 0}, {27, 14, 6, 1}, FOUR_COLOURS},
        PngKind{"Palette8WithAlpha", PNG_COLOR_TYPE_PALETTE, 8, false, 4, {3, 2, 1, 0}, {27, 14, 6, 1}, FOUR_COLOURS,
                {0, 128}},
        PngKind{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, 3, {1, 0, 1}, {6, 1, 6}, {{0, 0, 170}, {170, 85, 0}}},
        PngKind{"Palette2Interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, 8,
                {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1, 2, 2, 2, 2},
                {1, 6, 14, 27, 27, 14, 6, 1, 6, 6, 6, 6, 14, 14, 14, 14}, FOUR_COLOURS},
        PngKind{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false, 3, {2, 0, 3}, {14, 1, 27}, FOUR_COLOURS}),
    [](const ::testing::TestParamInfo<PngKind>& info) { return std::string(info.param.name); });

// put_image 1:1 of a 4 x 3 numbered source into a 6 x 5 destination, against the rule that
// destination pixel (x, y) takes source pixel (x - dx, y - dy) wherever both exist.
struct Placement {
  int dx, dy;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << "dx " << p.dx << " dy " << p.dy; }

class PutImageClipTest : public ImageTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PutImageClipTest, CopiesExactlyThePartInsideBothImages) {
  const auto [dx, dy] = GetParam();
  const int32_t src = numbered_image(4, 3);
  const int32_t dst = filled_image(6, 5, BACKGROUND);
  set_dest(dst);
  put_image(src, dx, dy);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const int sx = x - dx, sy = y - dy;
      const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
      EXPECT_EQ(pixel(dst, x, y), inside ? 1 + sx + sy * 4 : BACKGROUND) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEdge, PutImageClipTest,
                         ::testing::Values(Placement{1, 1}, Placement{-2, 1}, Placement{4, 1}, Placement{1, -2},
                                           Placement{1, 3}, Placement{-3, -2}, Placement{5, 4}, Placement{0, 0},
                                           Placement{2, 2},
                                           // wholly outside, on each side and just past each edge
                                           Placement{6, 0}, Placement{-4, 0}, Placement{0, 5}, Placement{0, -3},
                                           Placement{-100000, 7}, Placement{1 << 30, 1 << 30}),
                         CaseName());

TEST_F(ImageTest, SourceRectangleIsInclusiveInEitherCornerOrderAndClippedToTheSource) {
  const int32_t src = numbered_image(4, 3);
  const int32_t dst = filled_image(6, 5, BACKGROUND);
  set_dest(dst);
  put_image(src, 0, 0, 2, 1, 1, 2);  // columns 1-2, rows 1-2, corners swapped
  EXPECT_EQ(pixel(dst, 0, 0), 6);
  EXPECT_EQ(pixel(dst, 1, 0), 7);
  EXPECT_EQ(pixel(dst, 0, 1), 10);
  EXPECT_EQ(pixel(dst, 1, 1), 11);
  EXPECT_EQ(pixel(dst, 2, 0), BACKGROUND);
  EXPECT_EQ(pixel(dst, 0, 2), BACKGROUND);

  const int32_t dst2 = filled_image(6, 5, BACKGROUND);
  set_dest(dst2);
  put_image(src, 3, 3, -1, -1, 0, 0);  // only source (0, 0) exists; it lands where it would have
  EXPECT_EQ(pixel(dst2, 4, 4), 1);
  EXPECT_EQ(pixel(dst2, 3, 3), BACKGROUND);
  EXPECT_EQ(pixel(dst2, 3, 4), BACKGROUND);
}

TEST_F(ImageTest, ClearColourOfTheSourceIsSkippedByBothForms) {
  const int32_t src = numbered_image(2, 2, 5);  // 5 6 / 7 8
  set_clear_color(6, src);
  const int32_t dst = filled_image(2, 2, BACKGROUND);
  set_dest(dst);
  put_image(src, 0, 0);
  EXPECT_EQ(rt::image_of(dst)->pixels, (std::vector<uint8_t>{5, BACKGROUND, 7, 8}));

  const int32_t big = filled_image(4, 4, BACKGROUND);
  put_image_stretch(src, big);
  EXPECT_EQ(rt::image_of(big)->pixels,
            (std::vector<uint8_t>{5, 5, BACKGROUND, BACKGROUND, 5, 5, BACKGROUND, BACKGROUND, 7, 7, 8, 8, 7, 7, 8, 8}));

  // The destination's clear colour and palette play no part.
  set_clear_color(7, dst);
  set_palette_color(7, 0, dst);
  put_image(src, 0, 0);
  EXPECT_EQ(pixel(dst, 0, 1), 7);
  EXPECT_EQ(get_palette_color(7, src), rt::default_palette()[7]);
}

TEST_F(ImageTest, StretchGivesTheEdgeRowsAndColumnsTheEdgeSourceOnes) {
  struct Case {
    int sw, sh, dw, dh;
  };
  for (const Case c : {Case{3, 3, 7, 5}, Case{10, 9, 3, 2}, Case{448, 512, 709, 810}, Case{5, 4, 1, 1}}) {
    const int32_t src = new_image(c.sw, c.sh, 256);
    rt::Image& s = *rt::image_of(src);
    for (int y = 0; y < c.sh; ++y) {
      for (int x = 0; x < c.sw; ++x) s.pixels[y * c.sw + x] = static_cast<uint8_t>((x == c.sw - 1) * 1 + (y == c.sh - 1) * 2 + 4);
    }
    s.pixels[0] = 0;
    const int32_t dst = filled_image(c.dw, c.dh, BACKGROUND);
    put_image_stretch(src, dst);
    const rt::Image& d = *rt::image_of(dst);
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " over " << c.dw << "x" << c.dh);
    EXPECT_EQ(d.pixels[0], 0);  // top-left from top-left
    if (c.dw > 1 && c.dh > 1) {
      EXPECT_EQ(d.pixels[c.dw - 1], 5);                         // top-right from the last column
      EXPECT_EQ(d.pixels[(c.dh - 1) * c.dw], 6);                // bottom-left from the last row
      EXPECT_EQ(d.pixels[c.dh * c.dw - 1], 7);                  // bottom-right
    }
  }
}

// Random pixels, about a third of them index 0.
int32_t noise_image(int width, int height, unsigned seed) {
  const int32_t h = new_image(width, height, 256);
  std::mt19937 random(seed);
  for (uint8_t& p : rt::image_of(h)->pixels) p = random() % 3 == 0 ? 0 : static_cast<uint8_t>(random());
  return h;
}

// The copies must give what the per-pixel rule gives, and so must both ways of stretching a row
// (blocks of 16 shuffled or copied whole, or, shrunk too far for one load, column by column; or
// every column by itself), whichever the CPU takes.
struct RowWay {
  const char* name;
  void (*stretch_row)(const uint8_t*, uint8_t*, const rt::StretchPlan&, int);
  bool needs_shuffles;
};
void PrintTo(const RowWay& way, std::ostream* os) { *os << way.name; }

class RowLoopsTest : public ImageTest, public ::testing::WithParamInterface<RowWay> {};

TEST_P(RowLoopsTest, CopiesAndStretchesMatchThePixelByPixelRule) {
  if (GetParam().needs_shuffles && !rt::cpu_shuffles_blocks()) GTEST_SKIP() << "this CPU has no SSSE3";
  struct Case {
    int sw, sh, dw, dh;
  };
  // 61 x 5 over 64 x 5 takes each pixel once: the stretch's plain copy, three columns before the source.
  for (const Case c : {Case{448, 512, 709, 810}, Case{100, 50, 37, 20}, Case{20, 20, 333, 7}, Case{61, 5, 61, 5},
                       Case{17, 3, 40, 3}, Case{300, 4, 130, 4}, Case{64, 2, 130, 2}, Case{200, 3, 201, 3},
                       Case{61, 5, 64, 5}}) {
    for (const int clear : {-1, 0}) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " over " << c.dw << "x" << c.dh << " clear " << clear);
      const int32_t src = noise_image(c.sw, c.sh, 3);
      set_clear_color(clear, src);
      const rt::Image& s = *rt::image_of(src);
      const auto expect = [&](uint8_t p) { return static_cast<int>(p) == clear ? BACKGROUND : p; };

      // Three columns before the source too.
      const rt::StretchPlan plan = rt::plan_stretch(-3, c.sw - 1, c.dw, c.sw);
      const std::vector<int32_t> rows = rt::stretch_map(0, c.sh - 1, c.dh, c.sh);
      std::vector<uint8_t> row(static_cast<size_t>(c.dw));
      int wrong = 0;
      for (int y = 0; y < c.dh; ++y) {
        std::fill(row.begin(), row.end(), BACKGROUND);
        GetParam().stretch_row(&s.pixels[static_cast<size_t>(rows[y]) * c.sw], row.data(), plan, clear);
        for (int x = 0; x < c.dw; ++x) {
          const int want = plan.cols[x] < 0 ? BACKGROUND : expect(s.pixels[rows[y] * c.sw + plan.cols[x]]);
          wrong += row[x] != want;
        }
      }
      EXPECT_EQ(wrong, 0);

      const int32_t copied = filled_image(c.dw, c.dh, BACKGROUND);
      set_dest(copied);
      put_image(src, 5, 1);
      wrong = 0;
      for (int y = 0; y < c.dh; ++y) {
        for (int x = 0; x < c.dw; ++x) {
          const bool inside = x >= 5 && x - 5 < c.sw && y >= 1 && y - 1 < c.sh;
          wrong += pixel(copied, x, y) != (inside ? expect(s.pixels[(y - 1) * c.sw + x - 5]) : BACKGROUND);
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, RowLoopsTest,
                         ::testing::Values(RowWay{"Blocks", rt::stretch_row_by_blocks, true},
                                           RowWay{"Columns", rt::stretch_row_by_columns, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, StretchOfASourceRectangleSpansItsCorners) {
  const int32_t src = numbered_image(4, 3);
  const int32_t dst = filled_image(4, 4, BACKGROUND);
  put_image_stretch(src, dst, 1, 0, 2, 1);  // 2 x 2 from (1, 0): 2 3 / 6 7
  EXPECT_EQ(rt::image_of(dst)->pixels, (std::vector<uint8_t>{2, 2, 3, 3, 2, 2, 3, 3, 6, 6, 7, 7, 6, 6, 7, 7}));
  // The part of the rectangle outside the source is not drawn.
  const int32_t dst2 = filled_image(2, 1, BACKGROUND);
  put_image_stretch(src, dst2, 3, 0, 4, 0);
  EXPECT_EQ(rt::image_of(dst2)->pixels, (std::vector<uint8_t>{4, BACKGROUND}));
}

TEST_F(ImageTest, PointPixelRoundsAndGivesMinusOneOutside) {
  set_source(numbered_image(4, 3));
  EXPECT_EQ(point_pixel(0, 0), 1);
  EXPECT_EQ(point_pixel(3, 2), 12);
  EXPECT_EQ(point_pixel(1.4, 0.6), 6);
  EXPECT_EQ(point_pixel(0.5, 0), 1);   // halves go to the even neighbour
  EXPECT_EQ(point_pixel(1.5, 0), 3);
  EXPECT_EQ(point_pixel(-0.4, -0.5), 1);
  for (auto [x, y] : std::vector<std::pair<double, double>>{{-0.6, 0}, {0, -1}, {4, 0}, {3.6, 0}, {0, 3}, {1e12, 0}, {NAN, 0}}) {
    EXPECT_EQ(point_pixel(x, y), -1) << x << "," << y;
  }
}

TEST_F(ImageTest, PaletteIndexOutsideTheRangeRaisesError5) {
  const int32_t image = new_image(1, 1, 256);
  set_palette_color(3, 0x00123456, image);
  EXPECT_EQ(get_palette_color(3, image), 0xFF123456u);  // alpha forced to 255
  EXPECT_TRUE(headless::error_log().empty());
  EXPECT_EQ(get_palette_color(-1, image), 0u);
  EXPECT_EQ(get_palette_color(256, image), 0u);
  set_palette_color(256, 0xFFFFFFFF, image);
  set_palette_color(-1, 0xFFFFFFFF, image);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{5, 5, 5, 5}));
  EXPECT_TRUE(std::equal(rt::image_of(image)->palette + 4, rt::image_of(image)->palette + 256, rt::default_palette() + 4));
}

TEST_F(ImageTest, PaletteWriteToTheScreenLeavesOtherImagesAlone) {
  const int32_t canvas = new_image(2, 2, 256), screen = new_image(2, 2, 256);
  set_screen(screen);
  set_palette_color(9, opaque(1, 2, 3), 0);
  EXPECT_EQ(get_palette_color(9, screen), opaque(1, 2, 3));
  EXPECT_EQ(get_palette_color(9, canvas), rt::default_palette()[9]);
}

TEST_F(ImageTest, ClearScreenZeroesTheDestination) {
  const int32_t a = filled_image(3, 2, 9), b = filled_image(3, 2, 9);
  set_dest(a);
  clear_screen();
  EXPECT_EQ(rt::image_of(a)->pixels, std::vector<uint8_t>(6, 0));
  EXPECT_EQ(rt::image_of(b)->pixels, std::vector<uint8_t>(6, 9));
}

TEST_F(ImageTest, DrawLineFillsTheClippedBoxWithCornersInEitherOrder) {
  struct Case {
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // the filled box expected, inclusive; left > right for none
  };
  for (const Case c : {Case{1, 1, 3, 2, 1, 1, 3, 2}, Case{3, 2, 1, 1, 1, 1, 3, 2}, Case{4, 0, 2, 3, 2, 0, 4, 3},
                       Case{-5, -5, 0, 0, 0, 0, 0, 0}, Case{4, 3, 100, 100, 4, 3, 5, 4}, Case{-1, 2, 9, 2, 0, 2, 5, 2},
                       Case{6, 0, 9, 4, 1, 0, 0, 0}, Case{0, -3, 5, -1, 1, 0, 0, 0}, Case{2, 2, 2, 2, 2, 2, 2, 2}}) {
    const int32_t image = filled_image(6, 5, BACKGROUND);
    set_dest(image);
    draw_line(c.x1, c.y1, c.x2, c.y2, 7);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool in = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        EXPECT_EQ(pixel(image, x, y), in ? 7 : BACKGROUND)
            << "box " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(ImageTest, RgbaConversionGoesThroughThePaletteWithFullAlpha) {
  const int32_t image = numbered_image(2, 1, 4);
  set_palette_color(5, 0x00102030, image);
  uint8_t out[8];
  rt::image_to_rgba(*rt::image_of(image), out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{170, 0, 0, 255, 0x10, 0x20, 0x30, 255}));
}

}  // namespace
