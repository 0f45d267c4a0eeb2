// The main loop and the game states, the head-up display, and the attract and end screens.
#pragma once

#include <cstdint>
#include <string>

// Main loop and game states (run_game itself is declared in platform/runtime.h)
void run_frame();  // one frame: update_game, then draw_game
void update_game();
void draw_game();
void present_frame();
void set_state(int s);
void reset_level();
int16_t is_death_over();
void start_next_loop();

// Head-up display
void draw_hud();
void draw_scores();
std::string decimal_text(int16_t value);  // digits, "-" in front when negative
void draw_text_ending_at(int last_column, int y, const std::string& text, int colour);  // right-aligned text

// Attract and end screens
void draw_title();
void draw_score_ranking();
void draw_score_table();
void draw_player_one();
void draw_game_over();
void draw_mission_result();
void handle_start_prompt();
