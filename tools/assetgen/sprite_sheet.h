// The sprite sheet: every picture from the art files placed at its frame, the font in its
// five colours, the head-up display pieces and the palette swatch block.
#pragma once

#include <string>

#include "indexed_image.h"

namespace assetgen {

// Builds the sheet from the art folder (legend.txt, sprites.txt, tiles.txt, font.txt,
// palettes.txt); throws with the file and line on malformed art.
IndexedImage build_sprite_sheet(const std::string& art_dir);

}  // namespace assetgen
