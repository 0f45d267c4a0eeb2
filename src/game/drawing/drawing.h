// The sprite sheet's tables, sprite and text drawing, and the palette schemes.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state/game_state.h"

// Sprite sheet tables
void define_sprites();
void set_sprite_info(int id, int first_frame, int w, int h);
void define_sprite(int id, int first_frame, int w, int h);
void define_sprite_with_box(int id, int first_frame, int w, int h, int bx, int by, int bw, int bh);
void add_frames(int16_t& next_frame, int x, int y, int n, int dx, int dy);
void set_box(HitBox& box, int x, int y, int w, int h);

// Sprite and text drawing
constexpr int PLAYFIELD_TOP = 40;  // field y of the playfield's row 0: the y offset of draw_object
void draw_object(const GameObject& obj, int y_offset);
void draw_sprite(int id, int frame, int x, int y);
void draw_text(int x, int y, const std::string& text, int colour);

// Palette schemes
void read_palette_schemes();
void set_palette_scheme(int s);
void next_palette_scheme();
