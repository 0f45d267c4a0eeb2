// Placeholder: the procedures of this file are built by a later change.
#include "game/drawing/drawing.h"
#include "platform/runtime.h"

void read_palette_schemes() {}
void set_palette_scheme(int) {}
void next_palette_scheme() {}
