// The game's shared records and arrays. They exist for the whole run, start as zero, and every
// game procedure reads and writes them directly on the game thread.
//
// Numbers: 16-bit fields are int16_t and 32-bit ones int32_t. Arithmetic is done in int and stored
// back, which wraps (32767 + 1 stores as -32768). Truth values are -1 and 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "game/game_state/checked_array.h"

// ---- Game states ----
constexpr int16_t STATE_TITLE = 0;
constexpr int16_t STATE_RANKING = 1;
constexpr int16_t STATE_SCORE_TABLE = 2;
constexpr int16_t STATE_DEMO = 3;
constexpr int16_t STATE_PLAYER_ONE = 4;
constexpr int16_t STATE_PLAYING = 5;
constexpr int16_t STATE_GAME_OVER = 6;
constexpr int16_t STATE_MISSION_END = 7;

constexpr int16_t TRUE = -1;
constexpr int16_t FALSE = 0;

// ---- Object kinds (sprite ids) ----
constexpr int16_t KIND_ROCKET = 0;
constexpr int16_t KIND_FUEL_TANK = 1;
constexpr int16_t KIND_MYSTERY = 2;
constexpr int16_t KIND_BASE = 3;
constexpr int16_t KIND_FIREBALL = 4;
constexpr int16_t KIND_UFO = 5;
constexpr int16_t SPRITE_SHIP = 6;
constexpr int16_t SPRITE_SHIP_EXPLOSION = 7;
constexpr int16_t SPRITE_BOMB = 8;
constexpr int16_t SPRITE_BOMB_EXPLOSION = 9;
constexpr int16_t SPRITE_UFO_EXPLOSION = 10;
constexpr int16_t SPRITE_RESERVE_SHIP = 11;
constexpr int16_t SPRITE_LOOP_FLAG = 12;
constexpr int16_t SPRITE_POINTS = 13;
constexpr int16_t SPRITE_EXPLOSION = 14;
constexpr int16_t SPRITE_TILES = 15;
constexpr int16_t SPRITE_FUEL_GAUGE = 16;
constexpr int16_t SPRITE_STAGE_BAR = 17;
constexpr int16_t SPRITE_LASER = 18;
constexpr int16_t SPRITE_FONT = 19;

// ---- The ship's life states (player.state) and its fuel ----
constexpr int16_t SHIP_FLYING = 0;
constexpr int16_t SHIP_DESTROYED = 1;
constexpr int16_t SHIP_STARTING = 2;  // about to start a life
constexpr int FULL_FUEL = 112;          // fuel units of a full tank
constexpr int FUEL_WARNING_LEVEL = 20;  // the warning loops from here down, until a tank lifts the fuel above it

// ---- The letter keys the game tests with key_down (the others are the runtime's KEY_ codes) ----
constexpr int KEY_FIRE = 'a';  // without Shift or Caps Lock
constexpr int KEY_BOMB = 'z';  // likewise

// ---- Sizes of the field, the course and the ranking ----
constexpr int TILE = 8;              // field pixels of a tile: a terrain column's width, a tile row, a text cell
constexpr int BASE_STAGE = 5;        // stages 0-5; the last, the base stage, repeats
constexpr int RANKING_ENTRIES = 10;  // the score ranking, high_scores 0-9
constexpr int CANVAS_WIDTH = 448;    // the drawing canvas: the 224 x 256 field at twice its size
constexpr int CANVAS_HEIGHT = 512;

// ---- Sound slots ----
constexpr int16_t SOUND_LASER = 0;
constexpr int16_t SOUND_FUEL_WARNING = 1;
constexpr int16_t SOUND_SMALL_EXPLOSION = 2;
constexpr int16_t SOUND_ENGINE = 3;
constexpr int16_t SOUND_ROCKET_EXPLOSION = 4;
constexpr int16_t SOUND_BOMB = 5;
constexpr int16_t SOUND_START_GAME = 6;
constexpr int16_t SOUND_EXPLOSION = 7;

// ---- Record types ----
struct Point {
  int16_t x;
  int16_t y;
};

struct HitBox {
  int16_t x;
  int16_t y;
  int16_t w;
  int16_t h;
  int16_t cx;
  int16_t cy;
};

struct GameObject {
  int16_t sprite;
  Point pos;
  int16_t frame;
  int16_t age;
};

struct SpriteInfo {
  int16_t first_frame;
  int16_t width;
  int16_t height;
  HitBox box;
};

struct Player {
  GameObject obj;
  int16_t state;  // SHIP_FLYING, SHIP_DESTROYED or SHIP_STARTING
  int16_t fuel;
  int16_t fuel_timer;
  int16_t fuel_period;
  int16_t laser_cooldown;
  int16_t laser_latch;
  int16_t bomb_cooldown;
  int16_t bomb_latch;
};

struct Enemy {
  GameObject obj;
  int16_t launched;
};

struct GameState {
  int32_t state_timer;
  int16_t fps;
  int16_t level_pos;
  int16_t column_parity;
  int16_t stage;
  int16_t palette_scheme;
  int16_t columns_since_scheme;
  int16_t score;
  int16_t high_score;
  int16_t lives;
  int16_t frame_counter;
  int16_t state;
  int16_t new_rank;
  int16_t base_destroyed;
  int16_t loop_count;
};

struct TerrainColumn {
  int32_t image;
  int16_t ceiling_rows;
  int16_t floor_row;
};

struct StarField {
  int32_t layer1;
  int32_t layer2;
  int32_t layer3;
  int32_t layer4;
  int16_t phase;
  int16_t twinkle_timer;
};

// ---- Shared variables and arrays (bounds are inclusive upper bounds) ----
// They are the members of one record, so that they start as zero together and one assignment
// resets every one of them (clear_shared_state): none can be left out. The game uses each by its
// own name, a reference to its member.
struct SharedState {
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
};
extern SharedState shared;

inline auto& sprite_sheet = shared.sprite_sheet;
inline auto& canvas = shared.canvas;
inline auto& level_data = shared.level_data;
inline auto& game = shared.game;
inline auto& sprites = shared.sprites;
inline auto& stage_start = shared.stage_start;
inline auto& columns = shared.columns;
inline auto& projectiles = shared.projectiles;
inline auto& projectile_count = shared.projectile_count;
inline auto& enemies = shared.enemies;
inline auto& enemy_count = shared.enemy_count;
inline auto& player = shared.player;
inline auto& palettes = shared.palettes;
inline auto& base_colours = shared.base_colours;
inline auto& tile_x = shared.tile_x;
inline auto& tile_y = shared.tile_y;
inline auto& scheme_palette = shared.scheme_palette;
inline auto& explosions = shared.explosions;
inline auto& explosion_count = shared.explosion_count;
inline auto& frames = shared.frames;
inline auto& sounds = shared.sounds;
inline auto& stars = shared.stars;
inline auto& death_frames = shared.death_frames;
inline auto& rank_names = shared.rank_names;
inline auto& rank_colours = shared.rank_colours;
inline auto& score_table_texts = shared.score_table_texts;
inline auto& high_scores = shared.high_scores;
inline auto& blink_counter = shared.blink_counter;
inline auto& space_latch = shared.space_latch;

// Sets every shared number, record, array and text back to zero / empty, as at program start.
void clear_shared_state();

// Sets the object's sprite and position, with frame and age 0; nothing else of its record.
void init_object(GameObject& obj, int sprite, int x, int y);

// A fraction stored into an integer: nearest, ties to even.
inline int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }
// The integer part: the floor.
inline int int_part(double v) { return static_cast<int>(std::floor(v)); }
// The integer part of a / b for a divisor above 0, kept in integers. It is the floor for a
// negative a too (-1 / 8 gives -1), where C++'s division would round towards 0.
constexpr int floor_div(int a, int b) { return a / b - (a % b < 0 ? 1 : 0); }
// A comparison's truth value.
inline int16_t truth(bool b) { return b ? TRUE : FALSE; }
