// The generator places every picture where the game's own tables look for it.
#include <gtest/gtest.h>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "sheet_layout.h"

namespace {

// Calls define_sprites and read_data_tables before comparing anything. Then it checks each frame
// origin, each sprite's first frame and size, and each tile origin against the generator's sheet
// layout, entry by entry.
TEST(SheetLayout, MatchesTheGamesSpriteAndTileTables) {
  define_sprites();
  read_data_tables();
  const auto& origins = assetgen::frame_origins();
  // An ASSERT rather than an EXPECT ends the test on a size mismatch, so the frame loop never
  // reads past the end of origins.
  ASSERT_EQ(int(origins.size()), assetgen::kFrameCount);
  for (int f = 0; f < assetgen::kFrameCount; ++f) {
    EXPECT_EQ(frames[f].x, origins[f].x) << "frame " << f;
    EXPECT_EQ(frames[f].y, origins[f].y) << "frame " << f;
  }
  for (int id = 0; id < assetgen::kSpriteCount; ++id) {
    const auto& info = assetgen::sprite_info(id);
    EXPECT_EQ(sprites[id].first_frame, info.first_frame) << "sprite " << id;
    EXPECT_EQ(sprites[id].width, info.width) << "sprite " << id;
    EXPECT_EQ(sprites[id].height, info.height) << "sprite " << id;
  }
  for (int t = 0; t < assetgen::kTileCount; ++t) {
    EXPECT_EQ(tile_x[t], assetgen::tile_origin(t).x) << "tile " << t;
    EXPECT_EQ(tile_y[t], assetgen::tile_origin(t).y) << "tile " << t;
  }
}

}  // namespace
