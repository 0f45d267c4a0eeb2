// Placeholder: the procedures of this file are built by a later change.
#include "game/screens/screens.h"
#include "platform/runtime.h"

void draw_title() {}
void draw_score_ranking() {}
void draw_score_table() {}
void draw_player_one() {}
void draw_game_over() {}
void draw_mission_result() {}
void handle_start_prompt() {}
