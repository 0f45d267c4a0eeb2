// Placeholder: the procedures of this file are built by a later change.
#include "game/drawing/drawing.h"
#include "platform/runtime.h"

void define_sprites() {}
void set_sprite_info(int, int, int, int) {}
void define_sprite(int, int, int, int) {}
void define_sprite_with_box(int, int, int, int, int, int, int, int) {}
void add_frames(int16_t&, int, int, int, int, int) {}
void set_box(HitBox&, int, int, int, int) {}
