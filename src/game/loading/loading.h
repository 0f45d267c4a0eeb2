// Start-up and asset loading, the sound bank and the score ranking.
#pragma once

#include <cstdint>
#include <string>

// Start-up
void init_game();
// The screen image's size for a desktop: three quarters of its limiting dimension.
struct ScreenSize {
  int width;
  int height;
};
ScreenSize screen_size_for_desktop(int32_t desktop_w, int32_t desktop_h);
int32_t load_image(const std::string& name);
[[noreturn]] void show_load_error(const std::string& name);
void load_level_data();
void read_data_tables();

// Sound bank
void load_sounds();
void load_sound(int slot, const std::string& name);
void play_sound(int slot);
void loop_sound(int slot);
void stop_sound(int slot);

// Score ranking
void load_scores();
void set_default_scores();
void save_scores();
void record_high_score();
