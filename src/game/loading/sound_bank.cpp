// Placeholder: the procedures of this file are built by a later change.
#include "game/loading/loading.h"
#include "platform/runtime.h"

void load_sounds() {}
void load_sound(int, const std::string&) {}
void play_sound(int) {}
void loop_sound(int) {}
void stop_sound(int) {}
