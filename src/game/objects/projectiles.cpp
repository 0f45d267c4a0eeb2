// The ship's laser shots and bombs: release at the ship, flight, drawing and removal.
#include "game/drawing/drawing.h"
#include "game/loading/loading.h"
#include "game/objects/object_list.h"
#include "game/objects/objects.h"

namespace {

constexpr int LASER_SPEED = 4;

// Start points relative to the ship's top-left corner: the laser at its nose, the bomb under it.
constexpr Point LASER_START = {28, 4};
constexpr Point BOMB_START = {10, 6};

// The bomb's frame changes at these ages and holds in between.
struct BombFrame {
  int age;
  int16_t frame;
};
constexpr BombFrame BOMB_FRAMES[] = {{0, 0}, {4, 1}, {8, 0}, {16, 2}, {28, 3}, {40, 4}};

// The bomb's arc: 16 pixels level, then ever steeper, from age 40 straight down.
Point bomb_step(int age) {
  const int odd = age & 1;
  if (age >= 40) return {0, 1};
  if (age >= 28) return {static_cast<int16_t>(odd), 1};
  if (age >= 16) return {1, static_cast<int16_t>(1 - odd)};
  if (age >= 0) return {1, 0};
  return {0, 0};
}

void move_bomb(GameObject& bomb) {
  for (const BombFrame& f : BOMB_FRAMES) {
    if (bomb.age == f.age) bomb.frame = f.frame;
  }
  const Point step = bomb_step(bomb.age);
  bomb.pos.x = static_cast<int16_t>(bomb.pos.x + step.x);
  bomb.pos.y = static_cast<int16_t>(bomb.pos.y + step.y);
  bomb.age = static_cast<int16_t>(bomb.age + 1);
}

}  // namespace

// A spawn into a full list (33 entries, never reached by the release rules) is dropped.
void spawn_projectile(int kind) {
  if (!has_room(projectiles, projectile_count)) return;
  const Point start = kind == SPRITE_LASER ? LASER_START : BOMB_START;
  const Point& ship = player.obj.pos;
  init_object(projectiles[projectile_count], kind, ship.x + start.x, ship.y + start.y);
  projectile_count = static_cast<int16_t>(projectile_count + 1);
}

void update_projectiles() {
  for (int i = projectile_count - 1; i >= 0; --i) {
    GameObject& p = projectiles[i];
    if (p.sprite == SPRITE_LASER) {
      p.pos.x = static_cast<int16_t>(p.pos.x + LASER_SPEED);
    } else if (p.sprite == SPRITE_BOMB) {
      move_bomb(p);
    }
  }
}

int16_t count_bombs() {
  int16_t bombs = 0;
  for (int i = 0; i < projectile_count; ++i) {
    if (projectiles[i].sprite == SPRITE_BOMB) ++bombs;
  }
  return bombs;
}

// A bomb ends in a small explosion; the one bomb sound stops even if another bomb still falls.
void remove_projectile(int i) {
  const GameObject& p = projectiles[i];
  if (p.sprite == SPRITE_BOMB) {
    spawn_explosion(SPRITE_BOMB_EXPLOSION, p.pos);
    play_sound(SOUND_SMALL_EXPLOSION);
    stop_sound(SOUND_BOMB);
  }
  remove_entry(projectiles, projectile_count, i);
}

void draw_projectiles() {
  for (int i = 0; i < projectile_count; ++i) draw_object(projectiles[i], PLAYFIELD_TOP);
}
