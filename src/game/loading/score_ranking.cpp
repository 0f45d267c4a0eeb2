// Placeholder: the procedures of this file are built by a later change.
#include "game/loading/loading.h"
#include "platform/runtime.h"

void load_scores() {}
void set_default_scores() {}
void save_scores() {}
void record_high_score() {}
