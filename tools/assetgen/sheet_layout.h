// Where the game looks for each picture on the sprite sheet: the sprite sizes, the frame
// runs, the terrain tile cells and the palette swatch points. The game reads the sheet with
// exactly this layout, so it is fixed; the pictures placed there are ours.
#pragma once

#include <string_view>
#include <vector>

namespace assetgen {

enum Sprite {
  kRocket = 0, kFuelTank = 1, kMystery = 2, kBase = 3, kFireball = 4, kUfo = 5, kShip = 6,
  kShipExplosion = 7, kBomb = 8, kBombExplosion = 9, kUfoExplosion = 10, kReserveShip = 11,
  kLoopFlag = 12, kPoints = 13, kExplosion = 14, kTiles = 15, kFuelGauge = 16, kStageBar = 17,
  kLaser = 18, kFont = 19, kSpriteCount = 20
};

struct Point {
  int x = 0;
  int y = 0;
};

struct SpriteInfo {
  int first_frame = 0;
  int frame_count = 0;
  int width = 0;   // sheet pixels
  int height = 0;  // sheet pixels
};

constexpr int kSheetWidth = 394;
constexpr int kSheetHeight = 696;
constexpr int kFrameCount = 300;
constexpr int kFontColours = 5;
constexpr std::string_view kFontString = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?c.- ";
constexpr int kTileCount = 28;
constexpr int kPaletteCount = 8;

const SpriteInfo& sprite_info(int sprite);
// The sheet origin of every frame, in table order (0-299).
const std::vector<Point>& frame_origins();
Point frame_origin(int sprite, int frame);
// The sheet origin of terrain tile t (0-27); several tiles may share a cell.
Point tile_origin(int tile);
// The sheet pixel that holds base colour c (0-3) and colour c of palette p (0-7).
Point base_swatch(int c);
Point palette_swatch(int p, int c);

}  // namespace assetgen
