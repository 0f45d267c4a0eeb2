// A review picture of the sprite sheet: enlarged, on a checkerboard, with every frame's box
// and table number. Not part of the game's assets.
#pragma once

#include <string>

#include "indexed_image.h"

namespace assetgen {

void write_preview(const IndexedImage& sheet, const std::string& path);

}  // namespace assetgen
