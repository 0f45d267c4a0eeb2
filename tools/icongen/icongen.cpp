// Draws the window icon, the player's ship seen from the side with its engine burning, and writes
// it as a C++ header of ARGB pixels in a large (128 x 128) and a small (32 x 32) size.
//
//   icongen OUTPUT_HEADER
//
// The picture is made of a few shapes on a 128-unit grid, painted back to front and averaged over
// a grid of samples in each pixel, so both sizes come from the same drawing with smooth edges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Colour {
  double r = 0, g = 0, b = 0, a = 0;
};

struct Point {
  double x, y;
};
using Polygon = std::vector<Point>;

Colour rgb(double r, double g, double b) { return {r, g, b, 1}; }

Colour mix(const Colour& from, const Colour& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

bool inside(const Polygon& shape, Point p) {
  bool in = false;
  for (size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
    const Point a = shape[i], b = shape[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double distance_to_edge(const Polygon& shape, Point p) {
  double best = 1e9;
  for (size_t i = 0, j = shape.size() - 1; i < shape.size(); j = i++) {
    const Point a = shape[j], b = shape[i];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
  }
  return best;
}

// Where p lies in an ellipse: below 1 inside.
double ellipse(Point p, Point centre, double rx, double ry) {
  const double x = (p.x - centre.x) / rx, y = (p.y - centre.y) / ry;
  return x * x + y * y;
}

const Colour OUTLINE = rgb(22, 26, 48);
constexpr double OUTLINE_WIDTH = 2.0;

const Polygon BODY = {{24, 55}, {36, 48}, {80, 45}, {102, 50}, {123, 63}, {104, 74}, {36, 79}, {24, 73}};
const Polygon TAIL_FIN = {{28, 58}, {36, 20}, {52, 20}, {68, 54}};
const Polygon WING = {{44, 70}, {86, 70}, {58, 101}, {38, 101}};
const Polygon NOZZLE = {{16, 57}, {26, 55}, {26, 73}, {16, 71}};

// Paints a polygon with its dark outline over what lies below.
void paint(Colour& out, const Polygon& shape, Point p, const Colour& fill) {
  if (inside(shape, p)) {
    out = distance_to_edge(shape, p) < OUTLINE_WIDTH ? OUTLINE : fill;
  } else if (distance_to_edge(shape, p) < OUTLINE_WIDTH * 0.5) {
    out = OUTLINE;
  }
}

// The colour of one point of the picture, transparent outside the ship.
Colour sample(Point p) {
  Colour out;
  // Engine flame behind the nozzle: white-hot core, yellow, then orange fading out.
  const double flame = ellipse(p, {15, 64}, 10, 7.5);
  const double plume = ellipse(p, {12, 64}, 12, 4.5);
  if (plume < 1 || flame < 1) {
    const double heat = 1 - std::min(plume, flame);
    out = mix(mix(rgb(230, 60, 20), rgb(255, 200, 40), heat * 1.6), rgb(255, 250, 220), heat * 2 - 1.2);
    out.a = std::clamp(0.35 + heat * 1.5, 0.0, 1.0);
  }
  paint(out, TAIL_FIN, p, mix(rgb(230, 50, 50), rgb(140, 20, 30), (p.y - 20) / 40));
  paint(out, WING, p, mix(rgb(200, 40, 45), rgb(110, 15, 25), (p.y - 70) / 31));
  paint(out, NOZZLE, p, mix(rgb(120, 120, 135), rgb(50, 50, 62), (p.y - 55) / 18));
  // Body: brushed silver, lit from above.
  const Colour top = rgb(236, 240, 248), middle = rgb(170, 180, 200), bottom = rgb(86, 96, 122);
  const double height = (p.y - 45) / 34;
  paint(out, BODY, p, height < 0.45 ? mix(top, middle, height / 0.45) : mix(middle, bottom, (height - 0.45) / 0.55));
  // Red stripe along the body, under the canopy.
  if (inside(BODY, p) && distance_to_edge(BODY, p) >= OUTLINE_WIDTH && p.y > 61 && p.y < 66 && p.x > 32 && p.x < 110) {
    out = mix(rgb(240, 70, 60), rgb(170, 30, 35), (p.y - 61) / 5);
  }
  // Canopy: a glass dome with a highlight.
  const double canopy = ellipse(p, {82, 48}, 17, 10);
  if (canopy < 1 && p.y < 51) {
    out = canopy > 0.72 ? OUTLINE : mix(rgb(130, 230, 255), rgb(20, 90, 170), (p.y - 38) / 13);
    if (ellipse(p, {77, 43.5}, 6, 2) < 1) out = rgb(245, 255, 255);
  }
  return out;
}

// One size of the icon as 0xAARRGGBB pixels: each pixel averages samples x samples points.
std::vector<uint32_t> render(int size, int samples) {
  std::vector<uint32_t> pixels;
  const double unit = 128.0 / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour sum;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Colour c = sample({(x + (sx + 0.5) / samples) * unit, (y + (sy + 0.5) / samples) * unit});
          sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
        }
      }
      const auto channel = [&](double premultiplied) {
        return sum.a > 0 ? static_cast<uint32_t>(std::lround(std::clamp(premultiplied / sum.a, 0.0, 255.0))) : 0u;
      };
      const uint32_t alpha = static_cast<uint32_t>(std::lround(255.0 * sum.a / (samples * samples)));
      pixels.push_back(alpha << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b));
    }
  }
  return pixels;
}

void write_image(FILE* out, const char* name, int size, const std::vector<uint32_t>& pixels) {
  std::fprintf(out, "inline constexpr uint32_t %s_PIXELS[] = {", name);
  for (size_t i = 0; i < pixels.size(); ++i) std::fprintf(out, "%s0x%08X,", i % 8 ? " " : "\n    ", pixels[i]);
  std::fprintf(out, "\n};\ninline constexpr IconImage %s{%d, %s_PIXELS};\n\n", name, size, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUTPUT_HEADER\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/icongen at build time: the window icon, 0xAARRGGBB pixels row by row.\n"
               "#pragma once\n\n#include <cstdint>\n\nnamespace win {\n\n"
               "struct IconImage {\n  int size;\n  const uint32_t* pixels;\n};\n\n");
  write_image(out, "ICON_LARGE", 128, render(128, 4));
  write_image(out, "ICON_SMALL", 32, render(32, 8));
  std::fprintf(out, "}  // namespace win\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
