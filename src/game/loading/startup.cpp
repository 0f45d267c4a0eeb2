// Start-up: the window, the canvas and the column images, every asset, the built-in tables, and
// the load-error screen that ends the program when a picture or a sound is missing.
#include <iterator>

#include "game/course/course.h"
#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

constexpr int COLUMN_WIDTH = 16;
constexpr int FRAMES_PER_SECOND = 60;
constexpr const char* COURSE_PATH = "assets/game-data.bin";

// The built-in data list, one typed table for each array that read_data_tables fills: the tiles'
// origins on the sprite sheet (each value half the sheet position), the palette of each scheme,
// the ship explosion's frames, the ranking's names and colours, and the score table's texts.
constexpr int16_t TILE_X_HALVES[] = {
    161, 11, 31, 1, 21, 51, 71, 41, 61, 91, 111, 81, 101, 131,
    141, 121, 151, 161, 151, 1, 91, 101, 71, 91, 121, 141, 111, 131,
};
constexpr int16_t TILE_Y_HALVES[] = {
    161, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151,
    151, 151, 151, 151, 161, 161, 161, 161, 161, 161, 161, 161, 161, 161,
};
constexpr int16_t SCHEME_PALETTES[] = {0, 1, 3, 4, 5, 6, 7};
constexpr int16_t DEATH_FRAMES[] = {0, 1, 0, 1, 0, 2, 3};
constexpr const char* RANK_NAMES[] = {"1ST", "2ND", "3RD", "4TH", "5TH", "6TH", "7TH", "8TH", "9TH", "10TH"};
constexpr int16_t RANK_COLOURS[] = {3, 3, 3, 2, 2, 2, 4, 4, 4, 4};
constexpr const char* SCORE_TABLE_TEXTS[] = {
    " ...  50 PTS     ", " ...  80 PTS     ", " ... 100 PTS     ", " ... 150 PTS     ",
    " ... 800 PTS     ", " ... MYSTERY",
};

// Every table has exactly the entries its array uses.
constexpr int TILES = 28;
static_assert(std::size(TILE_X_HALVES) == TILES && std::size(TILE_Y_HALVES) == TILES);
static_assert(std::size(SCHEME_PALETTES) == 7 && std::size(DEATH_FRAMES) == 7);
static_assert(std::size(RANK_NAMES) == RANKING_ENTRIES && std::size(RANK_COLOURS) == RANKING_ENTRIES);
static_assert(std::size(SCORE_TABLE_TEXTS) == 6);

// Copies a table into the first entries of its array.
template <typename Array, typename Value, size_t N>
void copy_table(Array& array, const Value (&values)[N]) {
  static_assert(N <= Array::upper() + 1);
  for (size_t i = 0; i < N; ++i) array[static_cast<int>(i)] = values[i];
}

void create_column_images() {
  for (int i = 0; i <= RING_LAST; ++i) {  // element 29 gets no image
    columns[i].image = new_image(COLUMN_WIDTH, CANVAS_HEIGHT, 256);
    set_clear_color(rgb(0, 0, 0), columns[i].image);
  }
}

void create_screen_image() {
  const ScreenSize size = screen_size_for_desktop(desktop_width(), desktop_height());
  set_screen(new_image(size.width, size.height, 256));
}

void load_star_layers() {
  stars.layer1 = load_image("stars-1");
  stars.layer2 = load_image("stars-2");
  stars.layer3 = load_image("stars-3");
  stars.layer4 = load_image("stars-4");
  // Layer 1 keeps every pixel: drawing it is the frame's clear.
  set_clear_color(rgb(0, 0, 0), stars.layer2);
  set_clear_color(rgb(0, 0, 0), stars.layer3);
  set_clear_color(rgb(0, 0, 0), stars.layer4);
  stars.phase = 1;
}

}  // namespace

ScreenSize screen_size_for_desktop(int32_t desktop_w, int32_t desktop_h) {
  // Ratios in double from the integer sizes, kept as floats; the products are formed in float.
  const float height_ratio = static_cast<float>(0.75 * desktop_h / CANVAS_HEIGHT);
  const float width_ratio = static_cast<float>(0.75 * desktop_w / CANVAS_WIDTH);
  const float scale = width_ratio < height_ratio ? width_ratio : height_ratio;
  const float width = static_cast<float>(CANVAS_WIDTH) * scale;
  const float height = static_cast<float>(CANVAS_HEIGHT) * scale;
  return {round_even(width), round_even(height)};
}

void init_game() {
  canvas = new_image(CANVAS_WIDTH, CANVAS_HEIGHT, 256);
  create_column_images();
  create_screen_image();
  delay(0.5);
  screen_move_centre();
  allow_fullscreen(true, true);
  title("Terravex");
  set_dest(canvas);
  game.fps = FRAMES_PER_SECOND;
  randomize(timer());
  game.state_timer = 0;
  sprite_sheet = load_image("sprite-sheet-medium-res-256");
  set_clear_color(rgb(0, 0, 0), sprite_sheet);
  load_star_layers();
  load_level_data();
  define_sprites();
  read_palette_schemes();
  read_data_tables();
  find_stage_starts();
  load_sounds();
  load_scores();
  game.new_rank = -1;
  game.high_score = high_scores[0];
  set_state(STATE_TITLE);
}

int32_t load_image(const std::string& name) {
  const std::string path = "./assets/" + name + ".png";
  const int32_t handle = load_image_file(path, 256);
  if (handle == -1) show_load_error(path);
  return handle;
}

void show_load_error(const std::string& name) {
  set_screen(0);  // the 80 x 25 text screen
  print_string("Unable to load ", false);
  print_make_fit(name);
  print_string("", true);
  print_string("Please make sure EXE is in same folder as terravex", true);
  print_string("(Set Run/Output EXE to Source Folder option in the IDE before compiling)", true);
  end_program();
}

void load_level_data() {
  // A missing course file is created empty. When the file cannot be opened the error report
  // comes first; going on, the length and the read report their own errors and the data stays
  // empty. So it does after the report of a length past 32 bits or of memory too short for it.
  const int n = free_file_number();
  open_file_binary(COURSE_PATH, n);
  level_data = spaces(file_length(n));
  get_string_from_file(n, level_data);
  close_file(n);
}

void read_data_tables() {
  for (int i = 0; i < TILES; ++i) tile_x[i] = static_cast<int16_t>(2 * TILE_X_HALVES[i]);
  for (int i = 0; i < TILES; ++i) tile_y[i] = static_cast<int16_t>(2 * TILE_Y_HALVES[i]);
  copy_table(scheme_palette, SCHEME_PALETTES);
  copy_table(death_frames, DEATH_FRAMES);
  copy_table(rank_names, RANK_NAMES);
  copy_table(rank_colours, RANK_COLOURS);
  copy_table(score_table_texts, SCORE_TABLE_TEXTS);
}
