// Pixel art kept as text: a legend maps characters to palette indices, and art files hold
// named pictures as grids of those characters.
//
// Legend file: one entry a line, "<char> <palette index>", anything after that a comment;
// other lines starting with '#' are comments.
// Art file: a picture starts with a line "== <name> <frame>" and its grid follows, one line a
// pixel row, until a blank line. "== <name> <frame> = <name> <frame> [changes]" repeats an
// earlier picture, changed by "rotate <degrees>" (clockwise) and by character pairs "ab" that
// repaint every a as b. Lines starting with '#' are comments, and so is a '#' word after a header.
#pragma once

#include <array>
#include <map>
#include <string>

#include "indexed_image.h"

namespace assetgen {

class Legend {
 public:
  static Legend read(const std::string& path);
  uint8_t index_of(char c) const;  // throws for a character the legend lacks
  bool has(char c) const { return index_[uint8_t(c)] >= 0; }

 private:
  std::array<int, 256> index_{};
};

class ArtBook {
 public:
  // Adds every picture of an art file; throws on a malformed file.
  void read(const std::string& path, const Legend& legend);
  const IndexedImage& get(const std::string& name, int frame) const;
  bool has(const std::string& name, int frame) const;

 private:
  std::map<std::string, IndexedImage> pictures_;
};

}  // namespace assetgen
