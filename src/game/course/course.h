// The star field, the course data with its stages and spawning, and the scrolling terrain.
#pragma once

#include <cstdint>

#include "game/game_state/game_state.h"

// Star field
void update_stars();
void draw_stars();

// Course data, stages and spawning
int course_length();            // bytes of level_data
int course_byte(int position);  // byte 0-255 at a 1-based course position; error 5 and 0 outside
void find_stage_starts();
void read_next_column();
void spawn_from_record(int row, int type);
void spawn_enemy(int row, int kind);
void spawn_flyers();

// Terrain columns and scrolling
constexpr int RING_LAST = 28;  // ring elements 0-28; the newest is 28, element 29 is never built or drawn
// The scroll sub-step 0-7: how many field pixels the ring has moved since its last rotation.
inline int scroll_sub_step() { return game.frame_counter & 7; }
void init_terrain();
void scroll_tick();
void scroll_step();
void rotate_columns();
void build_column(int i, int ceiling_rows, int ceiling_tile, int floor_row, int floor_tile, int fill_tile);
int16_t terrain_fill_tile();
void reset_column_parity();
void draw_terrain(int sub);
