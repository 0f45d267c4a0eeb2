// Placeholder: the procedures of this file are built by a later change.
#include "game/course/course.h"
#include "platform/runtime.h"

int course_byte(int) { return 0; }
void find_stage_starts() {}
void read_next_column() {}
void spawn_from_record(int, int) {}
void spawn_enemy(int, int) {}
void spawn_flyers() {}
