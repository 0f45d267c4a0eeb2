// The enemies: what each kind does on its own every frame, drawing, removal, and what happens
// when one is destroyed (explosion, points, sound and effect).
#include <cmath>
#include <numbers>

#include "game/drawing/drawing.h"
#include "game/loading/loading.h"
#include "game/objects/object_list.h"
#include "game/objects/objects.h"
#include "platform/runtime.h"

namespace {

constexpr int LEAVE_LIMIT = -15;       // an enemy further left or up than this is gone
constexpr int LAUNCH_X = 112;          // where a standing rocket may take off in play
constexpr float LAUNCH_AT_X = 0.25f;   // chance at exactly that x
constexpr float LAUNCH_LEFT = 0.01f;   // chance per frame left of it
constexpr int DEMO_LAUNCH_X = 40;      // the demonstration's rockets all take off here
constexpr int FIREBALL_SPEED = 3;
constexpr int UFO_MIDDLE = 92;
constexpr int UFO_AMPLITUDE = 32;
constexpr int UFO_DEGREES_PER_FRAME = 6;
constexpr int FUEL_TANK_BONUS = 15;

// Points for each kind destroyed; a mystery target draws 1, 2 or 3 times MYSTERY_POINTS.
constexpr int STANDING_ROCKET_POINTS = 50;
constexpr int LAUNCHED_ROCKET_POINTS = 80;
constexpr int FUEL_TANK_POINTS = 150;
constexpr int MYSTERY_POINTS = 100;
constexpr int BASE_POINTS = 800;
constexpr int UFO_POINTS = 100;

// The mystery target's points pop-up shows the points drawn: frame r for (r + 1) x MYSTERY_POINTS.
int destroy_mystery(Point pos) {
  const int r = int_part(rnd() * 3.0f);
  const int16_t before = explosion_count;
  spawn_explosion(SPRITE_POINTS, pos);
  if (explosion_count > before) explosions[explosion_count - 1].frame = static_cast<int16_t>(r);
  play_sound(SOUND_EXPLOSION);
  return (r + 1) * MYSTERY_POINTS;
}

int destroy_fuel_tank(Point pos) {
  spawn_explosion(SPRITE_EXPLOSION, pos);
  player.fuel = static_cast<int16_t>(player.fuel + FUEL_TANK_BONUS);
  play_sound(SOUND_EXPLOSION);
  if (player.fuel > FUEL_WARNING_LEVEL) {
    stop_sound(SOUND_FUEL_WARNING);
    if (player.fuel > FULL_FUEL) player.fuel = FULL_FUEL;
  }
  return FUEL_TANK_POINTS;
}

// The explosion, sound and effect of a destroyed enemy of the given kind; returns its points.
int explode_enemy(const Enemy& e) {
  const Point pos = e.obj.pos;
  switch (e.obj.sprite) {
    case KIND_ROCKET:
      spawn_explosion(SPRITE_EXPLOSION, pos);
      play_sound(SOUND_ROCKET_EXPLOSION);
      return e.launched != 0 ? LAUNCHED_ROCKET_POINTS : STANDING_ROCKET_POINTS;
    case KIND_FUEL_TANK:
      return destroy_fuel_tank(pos);
    case KIND_MYSTERY:
      return destroy_mystery(pos);
    case KIND_BASE:
      spawn_explosion(SPRITE_EXPLOSION, pos);
      play_sound(SOUND_EXPLOSION);
      game.base_destroyed = TRUE;
      return BASE_POINTS;
    case KIND_UFO:
      spawn_explosion(SPRITE_UFO_EXPLOSION, pos);
      play_sound(SOUND_ROCKET_EXPLOSION);
      return UFO_POINTS;
    default:
      return 0;
  }
}

}  // namespace

void update_enemies() {
  for (int i = enemy_count - 1; i >= 0; --i) {
    GameObject& obj = enemies[i].obj;
    obj.age = static_cast<int16_t>(obj.age + 1);
    switch (obj.sprite) {
      case KIND_ROCKET:
        update_rocket(i);
        break;
      case KIND_BASE:
        update_base(i);
        break;
      case KIND_FIREBALL:
        update_fireball(i);
        break;
      case KIND_UFO:
        update_ufo(i);
        break;
      default:
        break;  // fuel tanks and mystery targets only drift with the ground
    }
    if (obj.pos.x < LEAVE_LIMIT || obj.pos.y < LEAVE_LIMIT) remove_enemy(i);
  }
}

void update_rocket(int i) {
  Enemy& rocket = enemies[i];
  GameObject& obj = rocket.obj;
  if (rocket.launched != 0) {
    obj.pos.y = static_cast<int16_t>(obj.pos.y - 1);
    obj.frame = static_cast<int16_t>(1 + (animation_step(obj.age) & 1));
    return;
  }
  if (game.stage == 1 || game.stage == 2) return;  // these stages' rockets never take off
  if (game.state == STATE_DEMO) {
    if (obj.pos.x == DEMO_LAUNCH_X) rocket.launched = TRUE;
    return;
  }
  if (obj.pos.x == LAUNCH_X) {
    if (rnd() < LAUNCH_AT_X) rocket.launched = TRUE;
  } else if (obj.pos.x < LAUNCH_X) {
    if (rnd() < LAUNCH_LEFT) rocket.launched = TRUE;
  }
}

void update_base(int i) {
  GameObject& obj = enemies[i].obj;
  obj.frame = static_cast<int16_t>(animation_step(obj.age) % 3);
}

void update_fireball(int i) {
  GameObject& obj = enemies[i].obj;
  obj.pos.x = static_cast<int16_t>(obj.pos.x - FIREBALL_SPEED);
  obj.frame = static_cast<int16_t>(animation_step(obj.age) & 3);
}

// A sine path by age, one period in 60 frames. The angle is a 32-bit integer of degrees taken to
// double; the height is narrowed to single precision before it is rounded.
void update_ufo(int i) {
  GameObject& obj = enemies[i].obj;
  const int32_t degrees = UFO_DEGREES_PER_FRAME * obj.age;
  const double wave = std::sin(static_cast<double>(degrees) * (std::numbers::pi / 180.0));
  const float height = static_cast<float>(UFO_MIDDLE + UFO_AMPLITUDE * wave);
  obj.pos.y = static_cast<int16_t>(round_even(height));
}

void draw_enemies() {
  for (int i = 0; i < enemy_count; ++i) draw_object(enemies[i].obj, PLAYFIELD_TOP);
}

void remove_enemy(int i) { remove_entry(enemies, enemy_count, i); }

// A fireball cannot be destroyed. Points count only in play, not in the demonstration.
void destroy_enemy(int i) {
  if (enemies[i].obj.sprite == KIND_FIREBALL) return;
  const int points = explode_enemy(enemies[i]);
  if (game.state == STATE_PLAYING) add_score(points);
  remove_enemy(i);
}
