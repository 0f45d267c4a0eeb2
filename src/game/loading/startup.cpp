// Start-up: the window, the canvas and the column images, every asset, the built-in tables, and
// the load-error screen that ends the program when a picture or a sound is missing.
#include <array>
#include <string_view>
#include <variant>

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

// The built-in data list, read in this order by read_data_tables: tile_x and tile_y (each value
// half the sheet position), the palette of each scheme, the ship explosion's frames, the ranking's
// names and colours, and the score table's texts.
using DataItem = std::variant<int, std::string_view>;
constexpr std::array<DataItem, 96> DATA_LIST = {
    // tile_x
    161, 11, 31, 1, 21, 51, 71, 41, 61, 91, 111, 81, 101, 131,
    141, 121, 151, 161, 151, 1, 91, 101, 71, 91, 121, 141, 111, 131,
    // tile_y
    161, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151, 151,
    151, 151, 151, 151, 161, 161, 161, 161, 161, 161, 161, 161, 161, 161,
    // scheme_palette
    0, 1, 3, 4, 5, 6, 7,
    // death_frames
    0, 1, 0, 1, 0, 2, 3,
    // rank_names
    "1ST", "2ND", "3RD", "4TH", "5TH", "6TH", "7TH", "8TH", "9TH", "10TH",
    // rank_colours
    3, 3, 3, 2, 2, 2, 4, 4, 4, 4,
    // score_table_texts
    " ...  50 PTS     ", " ...  80 PTS     ", " ... 100 PTS     ", " ... 150 PTS     ",
    " ... 800 PTS     ", " ... MYSTERY",
};

// Takes the values of the data list one after another.
class DataReader {
 public:
  int number() { return std::get<int>(DATA_LIST.at(next_++)); }
  std::string text() { return std::string(std::get<std::string_view>(DATA_LIST.at(next_++))); }

 private:
  size_t next_ = 0;
};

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
  // comes first; going on, the length and the read report their own errors and the data stays empty.
  const int n = free_file_number();
  open_file_binary(COURSE_PATH, n);
  const int32_t length = file_length(n);
  level_data.assign(length > 0 ? static_cast<size_t>(length) : 0, ' ');
  get_string_from_file(n, level_data);
  close_file(n);
}

void read_data_tables() {
  DataReader data;
  for (int i = 0; i <= 27; ++i) tile_x[i] = static_cast<int16_t>(2 * data.number());
  for (int i = 0; i <= 27; ++i) tile_y[i] = static_cast<int16_t>(2 * data.number());
  for (int i = 0; i <= 6; ++i) scheme_palette[i] = static_cast<int16_t>(data.number());
  for (int i = 0; i <= 6; ++i) death_frames[i] = static_cast<int16_t>(data.number());
  for (int i = 0; i <= 9; ++i) rank_names[i] = data.text();
  for (int i = 0; i <= 9; ++i) rank_colours[i] = static_cast<int16_t>(data.number());
  for (int i = 0; i <= 5; ++i) score_table_texts[i] = data.text();
}
