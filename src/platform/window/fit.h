// Where a picture goes in an area: the largest size that keeps its aspect ratio, centred, with
// black bars on two sides; or the whole area when the aspect need not be kept.
#pragma once

#include <algorithm>
#include <cmath>

namespace win {

// A rectangle in the area, from its top-left corner.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

inline Viewport fit_picture(int picture_width, int picture_height, int area_width, int area_height, bool keep_aspect) {
  if (!keep_aspect || picture_width <= 0 || picture_height <= 0) return {0, 0, area_width, area_height};
  const double scale = std::min(static_cast<double>(area_width) / picture_width,
                                static_cast<double>(area_height) / picture_height);
  const int width = std::min(area_width, static_cast<int>(std::lround(picture_width * scale)));
  const int height = std::min(area_height, static_cast<int>(std::lround(picture_height * scale)));
  return {(area_width - width) / 2, (area_height - height) / 2, width, height};
}

}  // namespace win
