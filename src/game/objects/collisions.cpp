// Collisions: once per play frame, after everything has moved, the flying ship against the
// terrain and the enemies, then the shots and bombs against the enemies and the terrain.
//
// Terrain geometry: ring element c covers field x 8c - s to 8c - s + 7 at scroll sub-step s, tile
// row r covers y 8r to 8r + 7. Element 29 is never built and reads 0 for both rows, so it is a
// solid wall just right of the newest column.
#include <cstdlib>

#include "game/objects/objects.h"

namespace {

// The ship's terrain box: its 32 x 16 sprite without the leftmost 8 pixels.
constexpr int SHIP_TERRAIN_LEFT = 8;
constexpr int SHIP_TERRAIN_W = 24;
constexpr int SHIP_TERRAIN_H = 16;

// The ring element or tile row of a field coordinate; left of or above 0 the floor gives -1.
int tile_of(int v) { return floor_div(v, TILE); }

// A projectile meets the terrain at its hit box's centre point alone.
bool projectile_in_terrain(int sub_step, const GameObject& p) {
  const HitBox& box = sprites[p.sprite].box;
  const TerrainColumn& column = columns[tile_of(sub_step + p.pos.x + box.cx)];
  const int row = p.pos.y + box.cy;
  return row - 1 <= TILE * column.ceiling_rows || row + 1 >= TILE * column.floor_row;
}

}  // namespace

void check_collisions(int sub_step) {
  if (player.state == SHIP_FLYING) {
    const Point& ship = player.obj.pos;
    if (hits_terrain(sub_step, ship.x + SHIP_TERRAIN_LEFT, ship.y, SHIP_TERRAIN_W, SHIP_TERRAIN_H)) {
      kill_player();
    } else if (player_hits_enemy()) {
      kill_player();
    }
  }
  check_projectile_hits(sub_step);
}

// A box whose top or bottom row is an edge row does not hit; one row further in, it does.
int16_t hits_terrain(int sub_step, int x, int y, int w, int h) {
  const int first = tile_of(sub_step + x);
  const int last = tile_of(sub_step + x + w - 1);
  const int top = tile_of(y);
  const int bottom = tile_of(y + h - 1);
  for (int c = first; c <= last; ++c) {
    if (top < columns[c].ceiling_rows || bottom > columns[c].floor_row) return TRUE;
  }
  return FALSE;
}

// Only the first enemy in list order that overlaps the ship is destroyed.
int16_t player_hits_enemy() {
  for (int i = 0; i < enemy_count; ++i) {
    if (objects_overlap(player.obj, enemies[i].obj)) {
      destroy_enemy(i);
      return TRUE;
    }
  }
  return FALSE;
}

// Each projectile destroys at most one enemy per frame and each enemy falls to at most one
// projectile; both walks run from the last entry, so the higher indices win.
void check_projectile_hits(int sub_step) {
  for (int i = enemy_count - 1; i >= 0; --i) {
    for (int j = projectile_count - 1; j >= 0; --j) {
      if (objects_overlap(projectiles[j], enemies[i].obj)) {
        destroy_enemy(i);
        remove_projectile(j);
        break;
      }
    }
  }
  for (int j = projectile_count - 1; j >= 0; --j) {
    if (projectile_in_terrain(sub_step, projectiles[j])) remove_projectile(j);
  }
}

// Only the boxes' stored centres, widths and heights take part; compared exactly at twice the
// distance.
int16_t objects_overlap(const GameObject& a, const GameObject& b) {
  const HitBox& box_a = sprites[a.sprite].box;
  const HitBox& box_b = sprites[b.sprite].box;
  const int dx = std::abs((a.pos.x + box_a.cx) - (b.pos.x + box_b.cx));
  const int dy = std::abs((a.pos.y + box_a.cy) - (b.pos.y + box_b.cy));
  return truth(2 * dx < box_a.w + box_b.w && 2 * dy < box_a.h + box_b.h);
}
