// The ten best scores: their defaults, reading them from scores.txt at start-up, entering a
// finished game's score and writing the ranking back.
//
// Reading and writing run under error traps. While the read trap is set a failing step is not
// reported: once the step has finished, the default ranking is set and reading goes on with the
// next step. The write trap passes over the first failure of a save only; later ones are reported.
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

constexpr const char* SCORES_FILE = "scores.txt";

bool read_failed = false;

void note_read_error(int) { read_failed = true; }

// The read trap's handler, run after each step of the reading once that step has finished, so
// that a failed read cannot store its neutral 0 over the defaults.
void after_read_step() {
  if (!read_failed) return;
  read_failed = false;
  set_default_scores();
}

void pass_over_first_write_error(int) { clear_error_trap(); }

// A ranking line: a space for a value of 0 or more, a minus sign otherwise, then the digits; the
// file operation adds the closing space and CR LF.
std::string score_line(int16_t value) { return value < 0 ? decimal_text(value) : " " + decimal_text(value); }

}  // namespace

void set_default_scores() {
  for (int i = 0; i < RANKING_ENTRIES; ++i) high_scores[i] = static_cast<int16_t>((RANKING_ENTRIES - i) * 1000);
}

void load_scores() {
  set_error_trap(note_read_error);
  if (!file_exists(SCORES_FILE)) {
    set_default_scores();  // no file is created until the first new entry
    clear_error_trap();
    return;
  }
  const int number = free_file_number();
  open_file_input(SCORES_FILE, number);
  after_read_step();
  for (int i = 0; i < RANKING_ENTRIES; ++i) {
    high_scores[i] = input_number_from_file(number);
    after_read_step();
  }
  close_file(number);
  clear_error_trap();
}

void save_scores() {
  set_error_trap(pass_over_first_write_error);
  const int number = free_file_number();
  open_file_output(SCORES_FILE, number);
  for (int i = 0; i < RANKING_ENTRIES; ++i) print_to_file(number, score_line(high_scores[i]));
  close_file(number);
  clear_error_trap();
}

void record_high_score() {
  game.new_rank = -1;
  for (int i = 0; i < RANKING_ENTRIES; ++i) {
    if (high_scores[i] >= game.score) continue;
    // An equal score ranks below the one already there; the old last entry drops out.
    for (int j = RANKING_ENTRIES - 1; j > i; --j) high_scores[j] = high_scores[j - 1];
    high_scores[i] = game.score;
    game.new_rank = static_cast<int16_t>(i);
    save_scores();
    return;
  }
}
