#include "course.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "sheet_layout.h"

namespace assetgen {

namespace {

constexpr uint8_t kSeparator = 255;
constexpr int kLastRow = 24;
constexpr int kCeilingTileCode = 44;  // ceiling codes from 64 name tiles 20 and up
constexpr int kFirstGlyphCode = 33;   // floor codes from 33 draw the font's colour-0 glyphs

// Edge tiles by shape. A column's surface runs from its left boundary height to its right one;
// a step of one row is a slope, a bigger step a cliff whose wall stands on the low side.
struct EdgeTiles {
  int flat[2];  // a plain flat tile and a textured one, mixed in by a hash of the column
  int rise, fall, cliff_rise, cliff_fall;
};
struct TileSet {
  EdgeTiles floor, ceiling;  // for the ceiling "rise" means it comes lower to the right
};
const std::map<std::string, TileSet> kTileSets = {
    {"natural", {{{11, 5}, 1, 2, 3, 4}, {{20, 26}, 21, 22, 24, 25}}},
    {"built", {{{7, 10}, 12, 13, 8, 9}, {{27, 27}, 21, 22, 24, 25}}},
};

struct Stage {
  std::string name;
  const TileSet* tiles = nullptr;
  int length = 0;
  std::vector<int> floor;    // surface row at each column boundary (length + 1 values)
  std::vector<int> ceiling;  // ceiling depth in rows at each boundary, 0 for open sky
  std::map<int, uint8_t> objects;  // column -> object type bit
  std::map<int, int> letters;      // column -> font glyph written into the ground
};

// "col:row col:row ...", straight lines between the points, level after the last one.
std::vector<int> read_profile(std::istringstream& in, int length) {
  std::vector<std::pair<int, int>> points;
  std::string item;
  while (in >> item) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) throw std::runtime_error("profile point without ':': " + item);
    points.push_back({std::stoi(item.substr(0, colon)), std::stoi(item.substr(colon + 1))});
  }
  if (points.empty() || points[0].first != 0) throw std::runtime_error("a profile starts at column 0");
  for (size_t k = 1; k < points.size(); ++k)
    if (points[k].first <= points[k - 1].first) throw std::runtime_error("profile columns must rise");
  std::vector<int> heights(length + 1);
  for (int b = 0; b <= length; ++b) {
    size_t k = 0;
    while (k + 1 < points.size() && points[k + 1].first <= b) ++k;
    if (k + 1 == points.size()) {
      heights[b] = points[k].second;
      continue;
    }
    const auto [x0, y0] = points[k];
    const auto [x1, y1] = points[k + 1];
    const double t = double(b - x0) / (x1 - x0);
    heights[b] = int(std::lround(y0 + t * (y1 - y0)));
  }
  return heights;
}

const std::map<std::string, uint8_t> kObjectTypes = {
    {"rocket", 1}, {"fuel", 2}, {"mystery", 4}, {"base", 8}};

std::vector<Stage> read_stages(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Stage> stages;
  std::string line;
  int line_no = 0;
  try {
    while (std::getline(in, line)) {
      ++line_no;
      std::istringstream fields(line);
      std::string word;
      if (!(fields >> word) || word[0] == '#') continue;
      if (word == "stage") {
        Stage s;
        std::string tiles;
        fields >> s.name >> tiles >> s.length;
        auto set = kTileSets.find(tiles);
        if (set == kTileSets.end() || s.length < 1) throw std::runtime_error("bad stage line");
        s.tiles = &set->second;
        stages.push_back(std::move(s));
        continue;
      }
      if (stages.empty()) throw std::runtime_error("'" + word + "' before the first stage");
      Stage& s = stages.back();
      if (word == "floor") {
        s.floor = read_profile(fields, s.length);
      } else if (word == "ceiling") {
        s.ceiling = read_profile(fields, s.length);
      } else if (kObjectTypes.count(word)) {
        int column;
        while (fields >> column) {
          // Objects are two columns wide; none in a stage's first column, so the game's rule
          // that skips a repeated object row never meets one across a stage boundary.
          auto next = s.objects.lower_bound(column - 1);
          if (column < 1 || column + 1 >= s.length || (next != s.objects.end() && next->first <= column + 1))
            throw std::runtime_error("object column " + std::to_string(column) + " taken or outside the stage");
          s.objects.emplace(column, kObjectTypes.at(word));
        }
      } else if (word == "text") {
        int column;
        std::string text;
        if (!(fields >> column >> text)) throw std::runtime_error("text wants a column and a word");
        for (char ch : text) {
          const size_t glyph = kFontString.find(ch);
          if (glyph == std::string_view::npos || column < 0 || column >= s.length)
            throw std::runtime_error(std::string("cannot write '") + ch + "' there");
          s.letters[column++] = int(glyph);
        }
      } else {
        throw std::runtime_error("unknown word '" + word + "'");
      }
    }
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + e.what());
  }
  for (const Stage& s : stages)
    if (s.floor.empty() || s.ceiling.empty()) throw std::runtime_error(path + ": stage " + s.name + " lacks a profile");
  if (stages.size() != 6) throw std::runtime_error(path + ": the course has six stages");
  return stages;
}

// The edge tile and its tile row for a column whose surface goes from `left` to `right`.
// Floors grow downwards from the surface row; for a ceiling, pass depths negated.
struct Edge {
  int tile, row;
};
Edge floor_edge(const EdgeTiles& t, int left, int right, int column, bool plain) {
  if (left == right) return {t.flat[!plain && (column * 7 + left) % 5 == 0], left};
  if (right == left - 1) return {t.rise, right};
  if (right == left + 1) return {t.fall, left};
  return right < left ? Edge{t.cliff_rise, right} : Edge{t.cliff_fall, left};
}

// Ceilings: depth d means solid rows 0 to d - 1, the last of them the edge tile.
Edge ceiling_edge(const EdgeTiles& t, int left, int right, int column) {
  if (left == right) return {t.flat[(column * 3 + left) % 4 == 0], left - 1};
  if (right == left + 1) return {t.rise, left};
  if (right == left - 1) return {t.fall, right};
  return right > left ? Edge{t.cliff_rise, right - 1} : Edge{t.cliff_fall, left - 1};
}

Record make_record(const Stage& s, int c) {
  const bool under_object = s.objects.count(c) || s.objects.count(c - 1);
  Edge floor = floor_edge(s.tiles->floor, s.floor[c], s.floor[c + 1], c, under_object);
  if (auto letter = s.letters.find(c); letter != s.letters.end()) {
    if (s.floor[c] != s.floor[c + 1]) throw std::runtime_error("stage " + s.name + ": text on a slope");
    floor.tile = kFirstGlyphCode + letter->second;
  }
  if (floor.row < 0 || floor.row > kLastRow) throw std::runtime_error("stage " + s.name + ": floor out of the field");
  uint8_t ceiling_rows = 0, ceiling_code = 0;
  if (s.ceiling[c] > 0 || s.ceiling[c + 1] > 0) {
    const Edge ceiling = ceiling_edge(s.tiles->ceiling, s.ceiling[c], s.ceiling[c + 1], c);
    if (ceiling.row < 0 || ceiling.row >= floor.row)
      throw std::runtime_error("stage " + s.name + ": ceiling meets the floor at column " + std::to_string(c));
    ceiling_rows = uint8_t(ceiling.row);
    ceiling_code = uint8_t(ceiling.tile + kCeilingTileCode);
  }
  uint8_t object_row = 0, object_type = 0;
  if (auto it = s.objects.find(c); it != s.objects.end()) {
    // A 16 x 16 object spans this column and the next; both must be level at one height.
    const int ground = s.floor[c];
    if (s.floor[c + 1] != ground || s.floor[c + 2] != ground)
      throw std::runtime_error("stage " + s.name + ": object at column " + std::to_string(c) + " not on level ground");
    object_row = uint8_t(ground - 2);
    object_type = it->second;
  }
  return {ceiling_rows, uint8_t(2 * ceiling_code), uint8_t(floor.row), uint8_t(2 * floor.tile), object_row, object_type};
}

}  // namespace

Course build_course(const std::string& path) {
  const std::vector<Stage> stages = read_stages(path);
  Course course;
  for (size_t i = 0; i < stages.size(); ++i) {
    if (i > 0) course.bytes.push_back(kSeparator);
    course.stages.emplace_back();
    for (int c = 0; c < stages[i].length; ++c) {
      course.stages.back().push_back(make_record(stages[i], c));
      course.bytes.insert(course.bytes.end(), course.stages.back().back().begin(), course.stages.back().back().end());
    }
  }
  course.bytes.push_back(0);  // the final byte, which the base stage's repetition counts on
  return course;
}

}  // namespace assetgen
