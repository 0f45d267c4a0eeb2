// The course: column records of six bytes, grouped into six stages by single 255 bytes, the
// last stage (the base) repeating without end. Reading a record builds the entering terrain
// column and spawns the record's ground object and the stage's flyers.
//
// The course file, assets/game-data.bin: the six stages' records, each stage ended by a single
// 255 byte, and one final byte after the last record, whose value is never read. A record
// describes the column that enters at the right edge:
//   byte 0  the ceiling's depth in tile rows, 0 for open sky
//   byte 1  twice the ceiling edge's tile code
//   byte 2  the floor's surface tile row (0-24, 0 the top of the playfield)
//   byte 3  twice the floor edge's tile code
//   byte 4  the tile row of a ground object, 0 for none
//   byte 5  that object's type, one bit: 1 rocket, 2 fuel tank, 4 mystery target, 8 base
// UFOs (on the second stage) and fireballs (on the third) come from the game's rules, not the file.
#include <cmath>

#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/runtime.h"

namespace {

constexpr int SEPARATOR = 255;
constexpr int RECORD_SIZE = 6;
constexpr int SPAWN_X = 224;  // the field's right edge, where the entering column starts
// Flyers stop this many bytes (28 records) before the next stage's first record.
constexpr int FLYER_END_MARGIN = 168;

bool in_course(int position) { return position >= 1 && position <= course_length(); }

// The test "the byte at position is value" of the stage scan and of the skip rule. A read outside
// the course raises error 5, and going on from it the test counts as met.
bool byte_test_met_outside(int position, int value) {
  const bool outside = !in_course(position);
  const int byte = course_byte(position);
  return outside || byte == value;
}

// The separator test of reading: a byte outside the course (error 5) reads 0, which is never a
// separator, so a position wrapped past the 16-bit limit does not move the stage on.
bool separator_at(int position) { return course_byte(position) == SEPARATOR; }

// The record position that level_pos reads: past the end of the data the reading starts over at
// the current stage's first record, so the base stage repeats. Positions are 16-bit and wrap.
int16_t read_position() {
  const int rewind = stage_start[game.stage] - course_length();
  int16_t p = game.level_pos;
  // A stage starting exactly at the end could never be rewound into; read past the end instead.
  while (p >= course_length() && rewind != 0) p = static_cast<int16_t>(p + rewind);
  return p;
}

}  // namespace

int course_length() { return static_cast<int>(level_data.size()); }

int course_byte(int position) {
  if (!in_course(position)) {
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return static_cast<unsigned char>(level_data[position - 1]);
}

void find_stage_starts() {
  int16_t p = 1;
  stage_start[0] = 1;
  int s = 1;
  while (s <= BASE_STAGE) {
    p = static_cast<int16_t>(p + RECORD_SIZE);
    if (byte_test_met_outside(p, SEPARATOR)) {
      p = static_cast<int16_t>(p + 1);
      stage_start[s] = p;
      s += 1;
    }
  }
}

void read_next_column() {
  // Stage change: a separator moves on to the next stage's first record, read in this same call.
  if (game.level_pos < course_length() && separator_at(game.level_pos) && game.stage < BASE_STAGE) {
    game.stage = static_cast<int16_t>(game.stage + 1);
    game.level_pos = static_cast<int16_t>(game.level_pos + 1);
  }

  const int p = read_position();
  int b[RECORD_SIZE];
  for (int i = 0; i < RECORD_SIZE; ++i) b[i] = course_byte(p + i);

  build_column(RING_LAST, b[0], b[1] / 2, b[2], b[3] / 2, terrain_fill_tile());

  // Skip rule: a record with object row 8 right after a byte 8 two places before spawns nothing.
  const bool skipped = b[4] == 8 && byte_test_met_outside(p - 2, 8);
  if (!skipped) spawn_from_record(b[4], b[5]);
  spawn_flyers();

  game.level_pos = static_cast<int16_t>(game.level_pos + RECORD_SIZE);
}

void spawn_from_record(int row, int type) {
  if (row == 0 || type > 15) return;
  if (type <= 0) {
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL);  // the logarithm of 0: nothing spawns
    return;
  }
  // The kind is the number of the type's bit: log2 of the type, narrowed to single precision and
  // rounded, which also sorts the types with more than one bit set.
  const float kind = static_cast<float>(std::log(static_cast<double>(type)) / std::log(2.0));
  spawn_enemy(row, round_even(kind));
}

void spawn_enemy(int row, int kind) {
  if (enemy_count > enemies.upper()) return;
  Enemy& enemy = enemies[enemy_count];
  init_object(enemy.obj, kind, SPAWN_X, TILE * row);
  enemy.launched = 0;
  enemy_count = static_cast<int16_t>(enemy_count + 1);
}

void spawn_flyers() {
  // level_pos still names the record just read: k is the column's index within its stage.
  const int k = round_even((game.level_pos - stage_start[game.stage]) / static_cast<double>(RECORD_SIZE));
  if (game.stage == 1) {
    if (k % 10 == 0 && game.level_pos < stage_start[2] - FLYER_END_MARGIN) spawn_enemy(0, KIND_UFO);
  } else if (game.stage == 2) {
    if (k % 2 == 0 && game.level_pos < stage_start[3] - FLYER_END_MARGIN) {
      const float row = 14.0f * rnd() + 1.0f;
      spawn_enemy(round_even(row), KIND_FIREBALL);
    }
  }
}
