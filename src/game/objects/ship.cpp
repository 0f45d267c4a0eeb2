// The player's ship: the start of each life, animation, fuel, flight under the arrow keys, the
// fire and bomb keys with their cooldowns and latches, drawing and destruction.
#include <algorithm>

#include "game/drawing/drawing.h"
#include "game/loading/loading.h"
#include "game/objects/objects.h"
#include "platform/runtime.h"

namespace {

constexpr int MIN_X = 8;
constexpr int MIN_Y = 0;
constexpr int MAX_Y = 184;  // the ship's 16 rows end at the playfield's bottom, 200
constexpr int ANIMATION_STEPS = 3;
constexpr int COOLDOWN = 4;
constexpr int MAX_BOMBS = 2;

void start_life() {
  player.state = SHIP_FLYING;
  game.lives = static_cast<int16_t>(game.lives - 1);
  loop_sound(SOUND_ENGINE);
}

// One frame of fuel. The period is taken as at least 1, so that late loops, whose period has
// fallen to 0 or below, still burn a unit every frame.
void burn_fuel() {
  if (player.fuel <= 0) return;
  player.fuel_timer = static_cast<int16_t>(player.fuel_timer - 1);
  if (player.fuel_timer > 0) return;
  player.fuel_timer = static_cast<int16_t>(std::max<int>(player.fuel_period, 1));
  player.fuel = static_cast<int16_t>(player.fuel - 1);
  if (player.fuel == FUEL_WARNING_LEVEL) loop_sound(SOUND_FUEL_WARNING);
}

// Arrow keys (key_down gives -1 while held), or sinking on an empty tank; then the limits.
void move_ship() {
  Point& pos = player.obj.pos;
  if (player.fuel <= 0) {
    pos.y = static_cast<int16_t>(pos.y + 1);
  } else {
    pos.x = static_cast<int16_t>(pos.x + key_down(KEY_LEFT) - key_down(KEY_RIGHT));
    pos.y = static_cast<int16_t>(pos.y + key_down(KEY_UP) - key_down(KEY_DOWN));
  }
  pos.x = static_cast<int16_t>(std::max<int>(pos.x, MIN_X));
  pos.y = static_cast<int16_t>(std::clamp<int>(pos.y, MIN_Y, MAX_Y));
}

// Reads a weapon key through its cooldown and latch. True for a press to act on, which latches
// the key until it is seen released on a frame without cooldown.
bool fresh_press(int16_t& cooldown, int16_t& latch, int key) {
  if (cooldown != 0) {
    cooldown = static_cast<int16_t>(cooldown - 1);
    return false;
  }
  if (key_down(key) == 0) {
    latch = FALSE;
    return false;
  }
  if (latch == TRUE) return false;
  latch = TRUE;
  return true;
}

void fire_laser() {
  if (!fresh_press(player.laser_cooldown, player.laser_latch, KEY_FIRE)) return;
  player.laser_cooldown = COOLDOWN;
  play_sound(SOUND_LASER);
  spawn_projectile(SPRITE_LASER);
}

// A press while two bombs fly is used up by the latch and drops nothing.
void drop_bomb() {
  if (!fresh_press(player.bomb_cooldown, player.bomb_latch, KEY_BOMB)) return;
  if (count_bombs() >= MAX_BOMBS) return;
  player.bomb_cooldown = COOLDOWN;
  play_sound(SOUND_BOMB);
  spawn_projectile(SPRITE_BOMB);
}

void fly() {
  player.obj.frame = static_cast<int16_t>(game.state_timer / FRAMES_PER_STEP % ANIMATION_STEPS);
  burn_fuel();
  if (game.state != STATE_PLAYING) return;  // the demonstration's ship flies level, unarmed
  move_ship();
  fire_laser();
  drop_bomb();
}

}  // namespace

void update_player() {
  switch (player.state) {
    case SHIP_STARTING:
      start_life();
      break;
    case SHIP_FLYING:
      fly();
      break;
    default:
      break;  // destroyed: everything waits for the next stage start
  }
}

void draw_player() {
  if (player.state == SHIP_FLYING) draw_object(player.obj, PLAYFIELD_TOP);
}

void kill_player() {
  player.state = SHIP_DESTROYED;
  spawn_explosion(SPRITE_SHIP_EXPLOSION, player.obj.pos);
  play_sound(SOUND_EXPLOSION);
}
