// A small world for the object tests: a fresh headless runtime and shared state, the sprite
// table's hit boxes, open terrain, a sound handle in every slot, and play (state 5) running.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"

namespace objects_test {

constexpr const char* SOUND_NAMES[] = {"laser",            "fuel-warning", "small-explosion", "engine",
                                       "rocket-explosion", "bomb",         "start-game",      "explosion"};

// Hit boxes as the sprite table gives them (x, y, w, h, cx, cy).
inline void set_hit_boxes() {
  struct Entry {
    int id;
    HitBox box;
  };
  const Entry table[] = {
      {KIND_ROCKET, {4, 0, 8, 16, 8, 8}},       {KIND_FUEL_TANK, {0, 0, 16, 16, 8, 8}},
      {KIND_MYSTERY, {0, 0, 16, 16, 8, 8}},     {KIND_BASE, {0, 0, 16, 16, 8, 8}},
      {KIND_FIREBALL, {0, 3, 16, 10, 8, 8}},    {KIND_UFO, {2, 4, 12, 8, 8, 8}},
      {SPRITE_SHIP, {6, 2, 26, 12, 19, 8}},     {SPRITE_SHIP_EXPLOSION, {0, 0, 32, 16, 16, 8}},
      {SPRITE_BOMB, {6, 6, 4, 4, 8, 8}},        {SPRITE_LASER, {3, 3, 2, 2, 4, 4}},
  };
  for (const Entry& e : table) sprites[e.id].box = e.box;
}

// Every ring element open from the top of the playfield to below its bottom; element 29 stays 0.
inline void open_terrain() {
  for (int c = 0; c <= 28; ++c) columns[c] = {0, 0, 25};
}

inline void reset_world() {
  headless::reset();
  set_hit_boxes();
  open_terrain();
  const int16_t ship_explosion_frames[] = {0, 1, 0, 1, 0, 2, 3};
  for (int i = 0; i < 7; ++i) death_frames[i] = ship_explosion_frames[i];
  for (int slot = 0; slot < 8; ++slot) sounds[slot] = 1001 + slot;
  game.state = STATE_PLAYING;
  game.fps = 60;
  player.fuel = 112;
  player.fuel_period = 20;
  player.fuel_timer = 20;
  init_object(player.obj, SPRITE_SHIP, 8, 40);
}

// The sound operations made so far, as "play laser", "stop bomb", ...
inline std::vector<std::string> sound_events() {
  std::vector<std::string> events;
  for (const headless::SoundOp& op : headless::sound_log()) {
    const int slot = op.handle - 1001;
    events.push_back(op.op + " " + (slot >= 0 && slot < 8 ? SOUND_NAMES[slot] : "?"));
  }
  return events;
}

inline void add_enemy(int kind, int x, int y, int16_t launched = 0) {
  init_object(enemies[enemy_count].obj, kind, x, y);
  enemies[enemy_count].launched = launched;
  ++enemy_count;
}

inline void add_projectile(int kind, int x, int y, int age = 0) {
  init_object(projectiles[projectile_count], kind, x, y);
  projectiles[projectile_count].age = static_cast<int16_t>(age);
  ++projectile_count;
}

inline void add_explosion(int kind, int x, int y, int age = 0) {
  init_object(explosions[explosion_count], kind, x, y);
  explosions[explosion_count].age = static_cast<int16_t>(age);
  ++explosion_count;
}

}  // namespace objects_test

class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { objects_test::reset_world(); }
};

namespace objects_test {

// A sprite sheet whose frame k is a solid 32 x 32 block of colour 10 + k, shared by every sprite,
// and an empty canvas as the drawing target: what lands on top shows in the canvas pixel.
inline void paint_frame_sheet() {
  sprite_sheet = new_image(320, 32, 8);
  set_dest(sprite_sheet);
  for (int k = 0; k < 10; ++k) {
    draw_line(32 * k, 0, 32 * k + 31, 31, 10 + k);
    frames[k] = {static_cast<int16_t>(32 * k), 0};
  }
  set_clear_color(0, sprite_sheet);
  for (int id = 0; id <= 19; ++id) {
    sprites[id].first_frame = 0;
    sprites[id].width = 32;
    sprites[id].height = 32;
  }
  canvas = new_image(448, 512, 8);
  set_dest(canvas);
}

// The canvas index at the canvas point of a playfield position.
inline int canvas_colour_at(int x, int y) {
  set_source(canvas);
  return static_cast<int>(point_pixel(2 * x, 2 * (y + 40)));
}

}  // namespace objects_test

namespace objects_test {

// The sound operations made so far with the file behind each handle: "play assets/laser.ogg".
inline std::vector<std::string> sound_events_by_path() {
  std::vector<std::string> events;
  for (const headless::SoundOp& op : headless::sound_log()) events.push_back(op.op + " " + headless::sound_path(op.handle));
  return events;
}

}  // namespace objects_test
