// Placeholder: the procedures of this file are built by a later change.
#include "game/course/course.h"
#include "platform/runtime.h"

void update_stars() {}
void draw_stars() {}
