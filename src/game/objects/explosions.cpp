// Explosions and scoring: the short-lived explosion objects left by whatever blows up, the
// palette flashing while the ship's explosion runs, and the score with its extra ship.
#include "game/drawing/drawing.h"
#include "game/objects/object_list.h"
#include "game/objects/objects.h"

namespace {

constexpr int SHIP_EXPLOSION_FRAMES = 112;
constexpr int POINTS_FRAMES = 48;
constexpr int EXPLOSION_FRAMES = 64;  // bomb, UFO and general explosions
constexpr int FLASH_EVERY = 4;        // frames between palette flashes of the ship explosion
constexpr int DEATH_FRAME_STEP = 16;  // frames for each entry of death_frames
constexpr int EXPLOSION_STEPS = 4;    // animation steps of the other explosions, shown twice
constexpr int EXTRA_SHIP_SCORE = 10000;

// Ages entry i by one frame and animates it; the entry is removed when its time is over.
void age_explosion(int i) {
  GameObject& e = explosions[i];
  e.age = static_cast<int16_t>(e.age + 1);
  switch (e.sprite) {
    case SPRITE_SHIP_EXPLOSION:
      if (e.age == SHIP_EXPLOSION_FRAMES) {
        remove_explosion(i);
        return;
      }
      e.frame = death_frames[floor_div(e.age, DEATH_FRAME_STEP)];
      if (e.age % FLASH_EVERY == 0) next_palette_scheme();
      return;
    case SPRITE_POINTS:
      if (e.age == POINTS_FRAMES) remove_explosion(i);
      return;
    default:
      if (e.age == EXPLOSION_FRAMES) {
        remove_explosion(i);
        return;
      }
      e.frame = static_cast<int16_t>(animation_step(e.age) % EXPLOSION_STEPS);
      return;
  }
}

}  // namespace

// A spawn into a full list is dropped: the count stays at 33 and no entry changes. Callers that
// set the new entry's frame check that the count grew.
void spawn_explosion(int kind, Point pos) {
  if (!has_room(explosions, explosion_count)) return;
  init_object(explosions[explosion_count], kind, pos.x, pos.y);
  explosion_count = static_cast<int16_t>(explosion_count + 1);
}

void update_explosions() {
  for (int i = explosion_count - 1; i >= 0; --i) age_explosion(i);
}

void remove_explosion(int index) { remove_entry(explosions, explosion_count, index); }

// Last to first, so that the first explosion ends on top.
void draw_explosions() {
  for (int i = explosion_count - 1; i >= 0; --i) draw_object(explosions[i], PLAYFIELD_TOP);
}

void add_score(int points) {
  game.score = static_cast<int16_t>(game.score + points);
  // Compared without the wrap: only the addition that crosses from below 10000 earns the ship.
  if (game.score >= EXTRA_SHIP_SCORE && game.score - points < EXTRA_SHIP_SCORE) {
    game.lives = static_cast<int16_t>(game.lives + 1);
  }
  if (game.score > game.high_score) game.high_score = game.score;
}
