// The four star layers: an opaque night sky and three sparse twinkle layers.
#pragma once

#include <array>

#include "indexed_image.h"

namespace assetgen {

std::array<IndexedImage, 4> build_star_layers();

}  // namespace assetgen
