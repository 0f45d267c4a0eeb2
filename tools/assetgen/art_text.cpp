/*
 * Turns text pixel art into palette-indexed pictures. Legend::read fills a 256-entry table from
 * character to index, and ArtBook::read maps each grid character through Legend::index_of, which
 * throws for a character the table lacks. Pictures are kept under a "name frame" key, and a repeat
 * header copies an earlier picture through get, so that picture must come earlier in the file or
 * in an earlier read. Malformed input throws std::runtime_error.
 */
#include "art_text.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

// The name and frame are joined by one space, e.g. name "ship" with frame 2 gives "ship 2".
static std::string key(const std::string& name, int frame) { return name + " " + std::to_string(frame); }

static std::ifstream open_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return in;
}

Legend Legend::read(const std::string& path) {
  Legend legend;
  // -1 marks a character with no entry; has tests for 0 or more.
  legend.index_.fill(-1);
  std::ifstream in = open_text(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line.substr(1));
    int index = -1;
    // An entry needs whitespace as its second character and an integer after it: "# 12" maps '#'
    // to 12, while "#x" or a bare "#" is a comment. A later entry for a character replaces the
    // earlier one.
    const bool entry = line.size() > 1 && std::isspace(uint8_t(line[1])) && (fields >> index);
    if (!entry && line[0] == '#') continue;  // '#' is also a character: a comment has no index
    if (!entry || index < 0 || index > 255) throw std::runtime_error(path + ": bad legend line: " + line);
    legend.index_[uint8_t(line[0])] = index;
  }
  return legend;
}

uint8_t Legend::index_of(char c) const {
  if (!has(c)) throw std::runtime_error(std::string("legend has no character '") + c + "'");
  return uint8_t(index_[uint8_t(c)]);
}

namespace {

// Turned clockwise about its centre, nearest pixel: how a bomb tips as it falls.
IndexedImage rotated(const IndexedImage& src, int degrees) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double cx = (src.width - 1) / 2.0, cy = (src.height - 1) / 2.0;
  IndexedImage out(src.width, src.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Each output pixel samples the source at the inverse rotation of its position, so the
      // result has no holes; a sample falling outside the source leaves the pixel as IndexedImage
      // made it.
      const int sx = int(std::lround(cx + c * (x - cx) + s * (y - cy)));
      const int sy = int(std::lround(cy - s * (x - cx) + c * (y - cy)));
      if (src.contains(sx, sy)) out.set(x, y, src.at(sx, sy));
    }
  return out;
}

void recolour(IndexedImage& picture, uint8_t from, uint8_t to) {
  for (uint8_t& v : picture.pixels)
    if (v == from) v = to;
}

}  // namespace

void ArtBook::read(const std::string& path, const Legend& legend) {
  std::ifstream in = open_text(path);
  std::string line;
  int line_no = 0;
  auto fail = [&](const std::string& what) {
    throw std::runtime_error(path + ":" + std::to_string(line_no) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("== ", 0) != 0) fail("expected a picture header");
    std::istringstream header(line.substr(3));
    std::string name, eq, other;
    int frame = -1, other_frame = -1;
    if (!(header >> name >> frame)) fail("bad picture header");
    if (header >> eq && eq[0] != '#') {  // a '#' after the frame starts a comment
      if (eq != "=" || !(header >> other >> other_frame)) fail("bad repeat header");
      IndexedImage picture = get(other, other_frame);
      std::string word;
      while (header >> word && word[0] != '#') {
        int degrees = 0;
        // Changes apply from left to right; "rotate" without a number falls through to the
        // unknown-change error.
        if (word == "rotate" && header >> degrees) picture = rotated(picture, degrees);
        else if (word.size() == 2) recolour(picture, legend.index_of(word[0]), legend.index_of(word[1]));
        else fail("unknown change '" + word + "'");
      }
      pictures_[key(name, frame)] = std::move(picture);
      continue;
    }
    std::vector<std::string> rows;
    // The grid ends at a blank line or at the end of the file, and every row must be as wide as
    // the first.
    while (std::getline(in, line) && !line.empty()) {
      ++line_no;
      if (!rows.empty() && line.size() != rows[0].size()) fail("rows of unequal length");
      rows.push_back(line);
    }
    // This counts the blank line that ended the grid.
    ++line_no;
    if (rows.empty()) fail("picture without rows");
    IndexedImage picture(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) picture.set(x, y, legend.index_of(rows[y][x]));
    pictures_[key(name, frame)] = std::move(picture);
  }
}

const IndexedImage& ArtBook::get(const std::string& name, int frame) const {
  auto it = pictures_.find(key(name, frame));
  if (it == pictures_.end()) throw std::runtime_error("no picture " + key(name, frame));
  return it->second;
}

bool ArtBook::has(const std::string& name, int frame) const { return pictures_.count(key(name, frame)) != 0; }

}  // namespace assetgen
