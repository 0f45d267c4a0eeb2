// A review picture of the sprite sheet: enlarged, on a checkerboard, with every frame's box
// and table number. Not part of the game's assets.
#pragma once

#include <string>

#include "course.h"
#include "indexed_image.h"

namespace assetgen {

void write_preview(const IndexedImage& sheet, const std::string& path);

// A review picture of the course: each stage in a strip, in field pixels, over the night sky,
// with its ground objects, coloured by the palette schemes as they change every 64 columns.
void write_course_preview(const IndexedImage& sheet, const IndexedImage& sky, const Course& course,
                          const std::string& path);

}  // namespace assetgen
