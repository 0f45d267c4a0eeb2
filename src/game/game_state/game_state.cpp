#include "game/game_state/game_state.h"

int32_t sprite_sheet;
int32_t canvas;
std::string level_data;
GameState game;
CheckedArray<SpriteInfo, 64> sprites;
CheckedArray<int16_t, 6> stage_start;
CheckedArray<TerrainColumn, 29> columns;
CheckedArray<GameObject, 32> projectiles;
int16_t projectile_count;
CheckedArray<Enemy, 64> enemies;
int16_t enemy_count;
Player player;
CheckedArray2<uint32_t, 8, 4> palettes;
CheckedArray<int16_t, 4> base_colours;
CheckedArray<int16_t, 27> tile_x;
CheckedArray<int16_t, 27> tile_y;
CheckedArray<int16_t, 7> scheme_palette;
CheckedArray<GameObject, 32> explosions;
int16_t explosion_count;
CheckedArray<Point, 320> frames;
CheckedArray<int32_t, 8> sounds;
StarField stars;
CheckedArray<int16_t, 7> death_frames;
CheckedArray<std::string, 10> rank_names;
CheckedArray<int16_t, 10> rank_colours;
CheckedArray<std::string, 6> score_table_texts;
CheckedArray<int16_t, 10> high_scores;
int32_t blink_counter;
int16_t space_latch;

void clear_shared_state() {
  sprite_sheet = 0;
  canvas = 0;
  level_data.clear();
  game = decltype(game){};
  sprites = decltype(sprites){};
  stage_start = decltype(stage_start){};
  columns = decltype(columns){};
  projectiles = decltype(projectiles){};
  projectile_count = 0;
  enemies = decltype(enemies){};
  enemy_count = 0;
  player = decltype(player){};
  palettes = decltype(palettes){};
  base_colours = decltype(base_colours){};
  tile_x = decltype(tile_x){};
  tile_y = decltype(tile_y){};
  scheme_palette = decltype(scheme_palette){};
  explosions = decltype(explosions){};
  explosion_count = 0;
  frames = decltype(frames){};
  sounds = decltype(sounds){};
  stars = decltype(stars){};
  death_frames = decltype(death_frames){};
  rank_names = decltype(rank_names){};
  rank_colours = decltype(rank_colours){};
  score_table_texts = decltype(score_table_texts){};
  high_scores = decltype(high_scores){};
  blink_counter = 0;
  space_latch = 0;
}

void init_object(GameObject& obj, int sprite, int x, int y) {
  obj.sprite = static_cast<int16_t>(sprite);
  obj.pos.x = static_cast<int16_t>(x);
  obj.pos.y = static_cast<int16_t>(y);
  obj.age = 0;
  obj.frame = 0;
}
