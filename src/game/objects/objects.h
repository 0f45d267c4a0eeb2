// The ship, shots and bombs, enemies, explosions and scoring, and collisions.
#pragma once

#include <cstdint>

#include "game/game_state/game_state.h"

// Objects animate in steps of 8 frames: of their age, the ship of the state timer.
constexpr int FRAMES_PER_STEP = 8;
inline int animation_step(int age) { return floor_div(age, FRAMES_PER_STEP); }

// Explosions and scoring
void spawn_explosion(int kind, Point pos);
void update_explosions();
void remove_explosion(int index);
void draw_explosions();
void add_score(int points);

// Ship control and fuel
void update_player();
void draw_player();
void kill_player();

// Shots and bombs
void spawn_projectile(int kind);
void update_projectiles();
int16_t count_bombs();
void remove_projectile(int i);
void draw_projectiles();

// Enemies
void update_enemies();
void update_rocket(int i);
void update_base(int i);
void update_fireball(int i);
void update_ufo(int i);
void draw_enemies();
void remove_enemy(int i);
void destroy_enemy(int i);

// Collisions
void check_collisions(int sub_step);
int16_t hits_terrain(int sub_step, int x, int y, int w, int h);
int16_t player_hits_enemy();
void check_projectile_hits(int sub_step);
int16_t objects_overlap(const GameObject& a, const GameObject& b);
