/*
 * Holds the single shared record that every game procedure uses, and fills in an object's starting
 * fields.
 */
#include "game/game_state/game_state.h"

SharedState shared;

void clear_shared_state() { shared = SharedState{}; }

void init_object(GameObject& obj, int sprite, int x, int y) {
  // Narrowing to int16_t wraps out-of-range values, so 40000 stores as -25536.
  obj.sprite = static_cast<int16_t>(sprite);
  obj.pos.x = static_cast<int16_t>(x);
  obj.pos.y = static_cast<int16_t>(y);
  obj.age = 0;
  obj.frame = 0;
}
