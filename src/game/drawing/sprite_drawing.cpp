// Placeholder: the procedures of this file are built by a later change.
#include "game/drawing/drawing.h"
#include "platform/runtime.h"

void draw_object(const GameObject&, int) {}
void draw_sprite(int, int, int, int) {}
void draw_text(int, int, const std::string&, int) {}
