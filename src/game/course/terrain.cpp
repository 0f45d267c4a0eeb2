// Placeholder: the procedures of this file are built by a later change.
#include "game/course/course.h"
#include "platform/runtime.h"

void init_terrain() {}
void scroll_tick() {}
void scroll_step() {}
void rotate_columns() {}
void build_column(int, int, int, int, int, int) {}
int16_t terrain_fill_tile() { return 0; }
void reset_column_parity() {}
void draw_terrain(int) {}
