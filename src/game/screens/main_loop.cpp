// Placeholder: the procedures of this file are built by a later change.
#include "game/screens/screens.h"
#include "platform/runtime.h"

void run_game() { for (;;) { limit_fps(60); update_game(); draw_game(); } }
void update_game() {}
void draw_game() {}
void present_frame() {}
void set_state(int) {}
void reset_level() {}
int16_t is_death_over() { return 0; }
void start_next_loop() {}
