// Placeholder: the procedures of this file are built by a later change.
#include "game/loading/loading.h"
#include "platform/runtime.h"

void init_game() {}
int32_t load_image(const std::string&) { return -1; }
void show_load_error(const std::string&) { end_program(); }
void load_level_data() {}
void read_data_tables() {}
