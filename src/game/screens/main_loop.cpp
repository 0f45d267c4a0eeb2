// The main loop: one update and one draw per frame, the eight game states and their changes,
// the (re)start of a stage and of a course loop.
#include "game/course/course.h"
#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "game/objects/objects.h"
#include "game/screens/screens.h"
#include "platform/runtime.h"

namespace {

constexpr int SECONDS_PER_ATTRACT_SCREEN = 8;
constexpr double SECONDS_OF_PLAYER_ONE = 2.5;
constexpr int SECONDS_OF_GAME_OVER = 2;
constexpr int SECONDS_OF_MISSION_END = 3;
constexpr int FIRST_FUEL_PERIOD = 20;
constexpr int SHIP_START_X = 8;
constexpr int SHIP_START_Y = 40;
// The base stage ends this many course bytes (25 records) past the end of the course data.
constexpr int BASE_STAGE_RUN_OUT = 150;

// Shared by the demonstration and play.
void play_step() {
  if (player.state == SHIP_FLYING) scroll_tick();  // the terrain stands still while no ship flies
  update_enemies();
  update_player();
  update_projectiles();
  update_explosions();
  check_collisions(scroll_sub_step());
}

void play_draw() {
  draw_terrain(scroll_sub_step());
  draw_enemies();
  draw_player();
  draw_projectiles();
  draw_explosions();
  draw_hud();
}

// The base stage is over at the first end point when the base was destroyed, else at the
// second, one further pass of the base stage later. Both sides are compared at 32 bits.
bool base_stage_over() {
  if (game.stage != BASE_STAGE) return false;
  const int pos = game.level_pos;
  const bool first_end = pos == course_length() + BASE_STAGE_RUN_OUT && game.base_destroyed != 0;
  const bool second_end = pos == 2 * course_length() - stage_start[BASE_STAGE] + BASE_STAGE_RUN_OUT;
  return first_end || second_end;
}

// State 5 after the play step: the death test, the base-stage end test and the ESC test.
void after_play_step() {
  bool game_over_entered = false;
  if (is_death_over()) {
    if (game.lives != 0) {
      reset_level();
    } else {
      set_state(STATE_GAME_OVER);
      game_over_entered = true;
    }
  }
  if (base_stage_over()) set_state(STATE_MISSION_END);
  if (key_down(KEY_ESC) && !game_over_entered) {
    set_state(STATE_GAME_OVER);
    key_clear();
  }
}

bool timer_above(int seconds) { return game.state_timer > game.fps * seconds; }

}  // namespace

void run_game() {
  icon();
  init_game();
  for (;;) {
    limit_fps(game.fps);
    run_frame();
  }
}

void run_frame() {
  update_game();
  draw_game();
}

void update_game() {
  update_stars();
  switch (game.state) {
    case STATE_TITLE:
      if (timer_above(SECONDS_PER_ATTRACT_SCREEN)) set_state(STATE_RANKING);
      break;
    case STATE_RANKING:
      if (timer_above(SECONDS_PER_ATTRACT_SCREEN)) set_state(STATE_SCORE_TABLE);
      break;
    case STATE_SCORE_TABLE:
      if (timer_above(SECONDS_PER_ATTRACT_SCREEN)) {
        reset_level();
        game.lives = 1;
        set_state(STATE_DEMO);
      }
      break;
    case STATE_DEMO:
      play_step();
      if (is_death_over()) set_state(STATE_TITLE);
      break;
    case STATE_PLAYER_ONE:
      if (game.state_timer > game.fps * SECONDS_OF_PLAYER_ONE) set_state(STATE_PLAYING);
      break;
    case STATE_PLAYING:
      play_step();
      after_play_step();
      break;
    case STATE_GAME_OVER:
      if (timer_above(SECONDS_OF_GAME_OVER)) set_state(STATE_RANKING);
      break;
    case STATE_MISSION_END:
      if (timer_above(SECONDS_OF_MISSION_END)) {
        set_state(STATE_PLAYING);
        if (game.base_destroyed != 0) {
          start_next_loop();
        } else {
          reset_level();
        }
      }
      break;
    default:
      break;
  }
}

void draw_game() {
  draw_stars();  // covers the whole canvas: this is the frame's clear
  switch (game.state) {
    case STATE_TITLE:
      draw_title();
      handle_start_prompt();
      break;
    case STATE_RANKING:
      draw_score_ranking();
      handle_start_prompt();
      break;
    case STATE_SCORE_TABLE:
      draw_score_table();
      handle_start_prompt();
      break;
    case STATE_DEMO:
      play_draw();
      handle_start_prompt();
      break;
    case STATE_PLAYER_ONE:
      draw_player_one();
      break;
    case STATE_PLAYING:
      play_draw();
      break;
    case STATE_GAME_OVER:
      draw_game_over();
      break;
    case STATE_MISSION_END:
      draw_mission_result();
      break;
    default:
      break;
  }
  present_frame();
}

void present_frame() {
  // Counted with a wrap, as a 32-bit field does, after about a year of frames.
  game.state_timer = static_cast<int32_t>(static_cast<uint32_t>(game.state_timer) + 1u);
  // The whole canvas over the whole screen image.
  put_image_stretch(canvas, 0, 0, 0, CANVAS_WIDTH - 1, CANVAS_HEIGHT - 1);
  display();
}

void set_state(int s) {
  game.state = static_cast<int16_t>(s);
  game.state_timer = 0;
  switch (s) {
    case STATE_TITLE:
      game.stage = 0;
      player.fuel_period = FIRST_FUEL_PERIOD;
      break;
    case STATE_PLAYER_ONE:
      game.lives = 3;
      game.score = 0;
      game.high_score = high_scores[0];
      game.loop_count = 1;
      game.stage = 0;
      player.fuel_period = FIRST_FUEL_PERIOD;
      reset_level();
      play_sound(SOUND_START_GAME);
      break;
    case STATE_GAME_OVER:
      stop_sound(SOUND_FUEL_WARNING);
      stop_sound(SOUND_ENGINE);
      record_high_score();
      break;
    case STATE_MISSION_END:
      stop_sound(SOUND_FUEL_WARNING);
      stop_sound(SOUND_ENGINE);
      break;
    default:
      break;
  }
}

void reset_level() {
  enemy_count = 0;
  explosion_count = 0;
  projectile_count = 0;
  player.state = SHIP_STARTING;
  player.fuel_timer = player.fuel_period;
  player.fuel = FULL_FUEL;
  set_palette_scheme(0);
  game.frame_counter = 0;
  game.level_pos = stage_start[game.stage];
  game.base_destroyed = FALSE;
  init_terrain();
  read_next_column();
  scroll_tick();
  init_object(player.obj, SPRITE_SHIP, SHIP_START_X, SHIP_START_Y);
  stop_sound(SOUND_FUEL_WARNING);
  stop_sound(SOUND_ENGINE);
}

int16_t is_death_over() { return truth(player.state == SHIP_DESTROYED && explosion_count == 0); }

void start_next_loop() {
  game.stage = 0;
  reset_level();
  player.fuel_period -= 1;  // no lower bound: 0 on the 21st loop
  game.loop_count += 1;
}
