// Placeholder: the procedures of this file are built by a later change.
#include "game/screens/screens.h"
#include "platform/runtime.h"

void draw_hud() {}
void draw_scores() {}
std::string decimal_text(int16_t value) { return std::to_string(value); }
