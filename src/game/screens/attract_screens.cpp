// The attract screens (title, score ranking, score table), the start prompt that blinks on them and
// on the demonstration, and the messages around a game. Each screen draws one frame from scratch
// over the star field.
#include <span>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

constexpr int SCORE_TABLE_LINES = 6;

struct PlacedText {
  const char* text;
  int column;
  int row;
  int colour;
};

constexpr PlacedText TITLE_TEXTS[] = {
    {"PLAY", 12, 6, 3},
    {"- TERRAVEX -", 8, 9, 2},
    {"HOW FAR CAN YOU INVADE", 3, 17, 1},
    {"OUR TERRAVEX SYSTEM ?", 4, 20, 1},
};
constexpr PlacedText PLAYER_ONE_TEXT = {"PLAYER ONE", 9, 20, 0};
constexpr PlacedText GAME_OVER_TEXT = {"GAME  OVER", 9, 22, 0};
constexpr PlacedText BASE_DESTROYED_TEXTS[] = {
    {"CONGRATULATIONS", 7, 12, 1},
    {"YOU COMPLETED YOUR DUTIES", 2, 14, 3},
    {"GOOD LUCK NEXT TIME AGAIN", 2, 16, 2},
};
constexpr PlacedText BASE_SURVIVED_TEXTS[] = {
    {"DISASTER - YOU FAILED", 4, 12, 1},
    {"TO DESTROY THE BASE", 5, 14, 3},
    {"TRY AGAIN", 10, 16, 2},
};
constexpr PlacedText START_PROMPT = {"PRESS SPACE TO START, ESC TO QUIT", 4, 31, 0};

struct PlacedSprite {
  int id;
  int frame;
  int x;
  int y;
};

// The score table's pictures, one beside each of its text lines.
constexpr PlacedSprite SCORE_TABLE_SPRITES[SCORE_TABLE_LINES] = {
    {KIND_ROCKET, 0, 64, 74},
    {KIND_ROCKET, 2, 64, 98},
    {KIND_UFO, 0, 64, 122},
    {KIND_FUEL_TANK, 0, 64, 146},
    {KIND_BASE, 0, 64, 170},
    {KIND_MYSTERY, 0, 64, 194},
};

void draw_placed(const PlacedText& placed) {
  draw_text(placed.column, placed.row, placed.text, placed.colour);
}

void draw_placed(std::span<const PlacedText> texts) {
  for (const PlacedText& placed : texts) draw_placed(placed);
}

// Types the score table's texts out: the first `steps` characters in reading order, every space
// included, so the trailing spaces of a line make the pause before the next one.
void type_score_table_texts(int16_t steps) {
  for (int i = 0; i < SCORE_TABLE_LINES; ++i) {
    const std::string& text = score_table_texts[i];
    for (int j = 1; j <= static_cast<int>(text.size()); ++j) {
      if (steps > 0) draw_text(j + 9, 3 * i + 10, text.substr(j - 1, 1), 0);
      steps = static_cast<int16_t>(steps - 1);
    }
  }
}

}  // namespace

void draw_title() {
  draw_scores();
  draw_placed(TITLE_TEXTS);
}

void draw_player_one() {
  draw_scores();
  draw_placed(PLAYER_ONE_TEXT);
}

void draw_game_over() {
  draw_scores();
  draw_placed(PLAYER_ONE_TEXT);
  draw_placed(GAME_OVER_TEXT);
}

void draw_mission_result() {
  draw_scores();
  if (game.base_destroyed != 0) {
    draw_placed(BASE_DESTROYED_TEXTS);
  } else {
    draw_placed(BASE_SURVIVED_TEXTS);
  }
}

void draw_score_ranking() {
  draw_scores();
  draw_text(5, 4, "- SCORE RANKING -", 1);
  for (int i = 0; i < RANKING_ENTRIES; ++i) {
    const int colour = i == game.new_rank ? 0 : rank_colours[i];
    const int row = 2 * i + 7;
    draw_text(6, row, rank_names[i], colour);
    draw_text_ending_at(21, row, decimal_text(high_scores[i]) + " PTS", colour);
  }
}

void draw_score_table() {
  draw_scores();
  set_palette_scheme(0);
  draw_text(7, 7, "- SCORE TABLE -", 3);
  for (const PlacedSprite& sprite : SCORE_TABLE_SPRITES) draw_sprite(sprite.id, sprite.frame, sprite.x, sprite.y);
  // One character every fps / 16 frames (3.75 at 60): the floor of the quotient, not a rounding.
  type_score_table_texts(static_cast<int16_t>(int_part(game.state_timer / (game.fps / 16.0)) - 1));
}

void handle_start_prompt() {
  // Shown in 48 of every 60 frames; the phase runs on across states and attract sequences.
  if (blink_counter % game.fps < 0.8 * game.fps) draw_placed(START_PROMPT);
  if (key_down(KEY_SPACE)) {
    space_latch = TRUE;  // ESC waits until SPACE is up
  } else if (key_down(KEY_ESC)) {
    quit_program();
  } else if (space_latch == TRUE) {
    space_latch = FALSE;
    set_state(STATE_PLAYER_ONE);
  }
  blink_counter = static_cast<int32_t>(static_cast<uint32_t>(blink_counter) + 1u);
}
