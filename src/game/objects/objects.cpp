// Placeholder: the procedures of this file are built by a later change.
#include "game/objects/objects.h"
#include "platform/runtime.h"

void spawn_explosion(int, Point) {}
void update_explosions() {}
void remove_explosion(int) {}
void draw_explosions() {}
void add_score(int) {}
void update_player() {}
void draw_player() {}
void kill_player() {}
void spawn_projectile(int) {}
void update_projectiles() {}
int16_t count_bombs() { return 0; }
void remove_projectile(int) {}
void draw_projectiles() {}
void update_enemies() {}
void update_rocket(int) {}
void update_base(int) {}
void update_fireball(int) {}
void update_ufo(int) {}
void draw_enemies() {}
void remove_enemy(int) {}
void destroy_enemy(int) {}
void check_collisions(int) {}
int16_t hits_terrain(int, int, int, int, int) { return 0; }
int16_t player_hits_enemy() { return 0; }
void check_projectile_hits(int) {}
int16_t objects_overlap(const GameObject&, const GameObject&) { return 0; }
