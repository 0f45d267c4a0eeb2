/*
 * Builds the sprite sizes and the frame table once, on first use, from the runs and sizes given
 * here in field pixels, doubling every coordinate to sheet pixels. Each run appends frames for one
 * sprite. A sprite's first_frame comes only from its first run, so all of its runs have to follow
 * one another for first_frame + frame to land on its own frames. The font runs are appended last,
 * one colour after another.
 */
#include "sheet_layout.h"

#include <array>

namespace assetgen {

namespace {

struct Run {
  // x and y give the first frame; each next frame lies dx and dy further on.
  int sprite, count, x, y, dx, dy;  // field pixels
};

// The frame runs in the order the game appends them.
constexpr Run kRuns[] = {
    {kShip, 4, 1, 7, 0, 18},          {kShipExplosion, 4, 69, 7, 0, 18}, {kBomb, 5, 103, 7, 0, 18},
    {kBombExplosion, 4, 121, 7, 0, 18}, {kUfoExplosion, 4, 139, 7, 0, 18}, {kFireball, 4, 157, 7, 0, 18},
    {kReserveShip, 1, 1, 78, 0, 0},   {kLoopFlag, 1, 19, 78, 0, 0},      {kUfo, 1, 121, 79, 0, 0},
    {kRocket, 3, 1, 97, 0, 18},       {kBase, 3, 37, 97, 0, 18},         {kPoints, 3, 73, 97, 0, 18},
    {kMystery, 1, 91, 97, 0, 0},      {kFuelTank, 1, 91, 115, 0, 0},     {kExplosion, 3, 109, 97, 0, 18},
    {kExplosion, 1, 91, 133, 0, 0},   {kTiles, 17, 1, 151, 10, 0},       {kTiles, 17, 1, 161, 10, 0},
    {kFuelGauge, 9, 1, 171, 10, 0},   {kStageBar, 1, 1, 191, 0, 0},      {kStageBar, 4, 1, 181, 32, 0},
    {kStageBar, 1, 35, 191, 0, 0},    {kStageBar, 2, 131, 181, 34, 0},   {kLaser, 1, 181, 201, 0, 0},
};

// Field sizes of the sprites, by id.
constexpr std::array<Point, kSpriteCount> kSizes = {{
    {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {16, 16}, {32, 16}, {32, 16}, {16, 16}, {16, 16},
    {16, 16}, {16, 8},  {8, 8},   {16, 16}, {16, 16}, {8, 8},   {8, 8},   {32, 8},  {8, 8},   {8, 8},
}};

// Half the sheet origins of the terrain tiles 0-27, as the game's built-in table holds them.
constexpr int kTileX[kTileCount] = {161, 11, 31, 1,  21,  51, 71, 41,  61,  91,  111, 81, 101, 131,
                                    141, 121, 151, 161, 151, 1, 91, 101, 71, 91, 121, 141, 111, 131};
constexpr int kTileY[kTileCount] = {161, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151,
                                    151, 151, 151, 151, 161, 161, 161, 161, 161, 161, 161, 161, 161, 161};

struct Tables {
  std::array<SpriteInfo, kSpriteCount> sprites{};
  std::vector<Point> frames;
};

// The counts of all runs of a sprite add up: kExplosion gets 3 + 1 = 4 frames, starting at its
// first run.
void append_run(Tables& t, int sprite, int count, int x, int y, int dx, int dy) {
  SpriteInfo& info = t.sprites[sprite];
  if (info.frame_count == 0) info.first_frame = int(t.frames.size());
  info.frame_count += count;
  // Field to sheet pixels: kShip's third frame, in the field at (1, 7 + 2 * 18), lands on the
  // sheet at (2, 86).
  for (int k = 0; k < count; ++k) t.frames.push_back({2 * (x + k * dx), 2 * (y + k * dy)});
}

Tables build_tables() {
  Tables t;
  for (int id = 0; id < kSpriteCount; ++id) {
    // Sizes double too, so the 16 x 8 reserve ship is 32 x 16 on the sheet.
    t.sprites[id].width = 2 * kSizes[id].x;
    t.sprites[id].height = 2 * kSizes[id].y;
  }
  for (const Run& r : kRuns) append_run(t, r.sprite, r.count, r.x, r.y, r.dx, r.dy);
  // The runs follow kFontString's order, 41 frames a colour, although the letters sit right of the
  // digits on the sheet. The fixed runs give 95 frames and the font 5 x 41 = 205, 300 in all.
  for (int c = 0; c < kFontColours; ++c) {
    // Each colour's band lies 30 field rows below the previous one, so colour 2 starts at row 261.
    const int y = 201 + 30 * c;
    append_run(t, kFont, 9, 91, y, 9, 0);        // A-I
    append_run(t, kFont, 17, 1, y + 9, 9, 0);    // J-Z
    append_run(t, kFont, 10, 1, y, 9, 0);        // 0-9
    append_run(t, kFont, 1, 1, y + 19, 9, 0);    // ?
    append_run(t, kFont, 2, 172, y, 9, 0);       // c .
    append_run(t, kFont, 2, 154, y + 9, 9, 0);   // - space
  }
  return t;
}

const Tables& tables() {
  // A function-local static is initialised once, even when the first calls come from several
  // threads.
  static const Tables t = build_tables();
  return t;
}

}  // namespace

// .at throws std::out_of_range for an id outside 0 to 19.
const SpriteInfo& sprite_info(int sprite) { return tables().sprites.at(sprite); }

const std::vector<Point>& frame_origins() { return tables().frames; }

Point frame_origin(int sprite, int frame) {
  // The frame must be below the sprite's frame_count; .at only guards the end of the whole table.
  return frame_origins().at(sprite_info(sprite).first_frame + frame);
}

// tile has to be 0 to 27, as nothing here checks it; tile 0 lies at (322, 322).
Point tile_origin(int tile) { return {2 * kTileX[tile], 2 * kTileY[tile]}; }

Point base_swatch(int c) { return {127 + 4 * c, 97}; }

// Palettes sit two to a row, 16 apart across and 4 apart down: colour 2 of palette 3 is at (151,
// 105).
Point palette_swatch(int p, int c) { return {127 + 16 * (p % 2) + 4 * c, 101 + 4 * (p / 2)}; }

}  // namespace assetgen
