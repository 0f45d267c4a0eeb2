// The main loop's states: their timers, entry actions, the stage restart and the next loop.
#include <gtest/gtest.h>

#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"

namespace {

// 27 is the ASCII code of the Escape key.
constexpr int KEY_ESC = 27;

// Each test boots a fresh game, so it begins on the title screen with its timer at 0.
class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness::boot()); }

  harness::GameFolder folder_;

  // Runs frames while the state shown stays `state`; returns how many frames showed it.
  static int frames_drawn_in(int state) {
    int count = 0;
    // The 100000 cap stops a state that never ends from hanging the test.
    while (game.state == state && count < 100000) {
      EXPECT_TRUE(harness::run_frames(1));
      // The frame that leaves the state is not counted, because it already shows the next state.
      if (game.state == state) ++count;
    }
    return count;
  }

  // A game in play on the base stage, its ship about to start, so nothing scrolls this frame.
  static void play_base_stage(int course_length, int base_start) {
    // Passing through PLAYER_ONE first starts a new game (three lives, score 0, stage 0) before
    // play begins.
    set_state(STATE_PLAYER_ONE);
    set_state(STATE_PLAYING);
    // A course of 'course_length' zero bytes; only its length matters to the end-point checks.
    level_data.assign(static_cast<size_t>(course_length), '\0');
    stage_start[5] = static_cast<int16_t>(base_start);
    game.stage = 5;
    // State 2 is the ship about to start; the tests below use 1 for a destroyed ship and 0 for one
    // in flight.
    player.state = 2;
  }
};

TEST_F(MainLoopTest, AttractScreensEachShowFor481Frames) {
  EXPECT_EQ(game.state, STATE_TITLE);
  EXPECT_EQ(game.state_timer, 0);
  // Start-up enters the title before the first frame; the frame that leaves a screen already
  // shows the next one.
  int title = 0;
  while (game.state == STATE_TITLE) {
    ASSERT_TRUE(harness::run_frames(1));
    if (game.state == STATE_TITLE) ++title;
  }
  // The title is entered before the first frame, so every one of its 481 frames is counted.
  EXPECT_EQ(title, 481);
  EXPECT_EQ(game.state, STATE_RANKING);
  // The frame that entered the ranking was not counted by frames_drawn_in, hence the +1 to reach
  // 481.
  EXPECT_EQ(frames_drawn_in(STATE_RANKING) + 1, 481);
  EXPECT_EQ(game.state, STATE_SCORE_TABLE);
  EXPECT_EQ(frames_drawn_in(STATE_SCORE_TABLE) + 1, 481);
  EXPECT_EQ(game.state, STATE_DEMO);
  // The demonstration starts on stage 0 with one life after a fresh boot.
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(game.lives, 1);
}

TEST_F(MainLoopTest, TimedMessagesShowForTheirFrames) {
  // "PLAYER ONE" is entered during a draw, so the frame of entry still shows the attract screen.
  set_state(STATE_PLAYER_ONE);
  // present_frame stands for the draw in which the state was entered; that frame is not part of
  // the 150.
  present_frame();
  EXPECT_EQ(frames_drawn_in(STATE_PLAYER_ONE), 150);
  EXPECT_EQ(game.state, STATE_PLAYING);

  // Game over and the base-stage result are entered in an update and drawn in that frame.
  set_state(STATE_GAME_OVER);
  // draw_game stands for the entry frame's own draw, so the +1 counts it: 121 frames of game over
  // and 181 of the result.
  draw_game();
  EXPECT_EQ(frames_drawn_in(STATE_GAME_OVER) + 1, 121);
  EXPECT_EQ(game.state, STATE_RANKING);

  set_state(STATE_MISSION_END);
  draw_game();
  EXPECT_EQ(frames_drawn_in(STATE_MISSION_END) + 1, 181);
  EXPECT_EQ(game.state, STATE_PLAYING);
}

// Only stage and fuel period are reset on entering the title; lives and score carry over.
TEST_F(MainLoopTest, EnteringTheTitleResetsStageAndFuelPeriodOnly) {
  game.stage = 3;
  game.lives = 2;
  game.score = 4321;
  player.fuel_period = 17;
  game.state_timer = 99;
  set_state(STATE_TITLE);
  EXPECT_EQ(game.state, STATE_TITLE);
  EXPECT_EQ(game.state_timer, 0);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(player.fuel_period, 20);
  EXPECT_EQ(game.lives, 2);
  EXPECT_EQ(game.score, 4321);
}

TEST_F(MainLoopTest, StatesWithoutEntryActionsChangeOnlyStateAndTimer) {
  for (const int s : {STATE_RANKING, STATE_SCORE_TABLE, STATE_DEMO, STATE_PLAYING}) {
    game.stage = 4;
    player.fuel_period = 11;
    game.lives = 2;
    game.state_timer = 50;
    // The player is copied before the state change so the fields below can be compared with it.
    const Player before = player;
    set_state(s);
    EXPECT_EQ(game.state, s);
    EXPECT_EQ(game.state_timer, 0);
    EXPECT_EQ(game.stage, 4);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(player.fuel_period, before.fuel_period);
    EXPECT_EQ(player.state, before.state);
  }
}

// Only game over and the result send any sound operations: first a stop of the fuel warning, then
// a stop of the engine; every other state sends none.
TEST_F(MainLoopTest, GameOverAndTheResultSilenceTheFuelWarningAndTheEngine) {
  for (const int s : {STATE_TITLE, STATE_RANKING, STATE_SCORE_TABLE, STATE_DEMO, STATE_PLAYING,
                      STATE_GAME_OVER, STATE_MISSION_END}) {
    headless::clear_sound_log();
    set_state(s);
    std::vector<std::pair<std::string, int32_t>> ops;
    for (const headless::SoundOp& op : headless::sound_log()) ops.emplace_back(op.op, op.handle);
    const bool silences = s == STATE_GAME_OVER || s == STATE_MISSION_END;
    using Ops = std::vector<std::pair<std::string, int32_t>>;
    // sounds holds the handles the headless sound log records.
    const Ops stops = {{"stop", sounds[SOUND_FUEL_WARNING]}, {"stop", sounds[SOUND_ENGINE]}};
    EXPECT_EQ(ops, silences ? stops : Ops{}) << "state " << s;
  }
}

// The new game must take its high score from the top ranking entry (12345), not from the last
// game's 2500.
TEST_F(MainLoopTest, ANewGameStartsAfreshFromAnyAttractState) {
  // As after a game that ended in stage 3 of loop 2.
  game.stage = 3;
  game.loop_count = 2;
  player.fuel_period = 19;
  game.lives = 0;
  game.score = 2500;
  high_scores[0] = 12345;
  game.high_score = 2500;
  set_state(STATE_PLAYER_ONE);
  EXPECT_EQ(game.state, STATE_PLAYER_ONE);
  EXPECT_EQ(game.lives, 3);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.high_score, 12345);
  EXPECT_EQ(game.loop_count, 1);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(player.fuel_period, 20);
  // The stage start copies the fuel period into the fuel timer, so both are 20.
  EXPECT_EQ(player.fuel_timer, 20);  // the stage start copied the new period
  EXPECT_EQ(player.state, 2);
}

// Each field is set to a non-default value, so the test shows which ones reset_level restores and
// which it keeps.
TEST_F(MainLoopTest, ResetLevelRestartsTheStageAndKeepsTheGame) {
  game.stage = 2;
  game.score = 700;
  game.lives = 2;
  game.loop_count = 3;
  game.base_destroyed = TRUE;
  player.fuel_period = 18;
  player.fuel = 3;
  player.state = 1;
  player.laser_cooldown = 3;
  player.bomb_latch = TRUE;
  player.obj = {SPRITE_SHIP_EXPLOSION, {100, 90}, 3, 77};
  projectile_count = 2;
  explosion_count = 1;
  enemy_count = 5;
  game.palette_scheme = 4;
  reset_level();
  EXPECT_EQ(projectile_count, 0);
  EXPECT_EQ(explosion_count, 0);
  EXPECT_EQ(player.state, 2);
  EXPECT_EQ(player.fuel, 112);
  // The fuel timer is reloaded from the current fuel period (18), not from the default of 20.
  EXPECT_EQ(player.fuel_timer, 18);
  EXPECT_EQ(game.palette_scheme, 0);
  EXPECT_EQ(game.base_destroyed, 0);
  EXPECT_EQ(player.obj.sprite, SPRITE_SHIP);
  EXPECT_EQ(player.obj.pos.x, 8);
  EXPECT_EQ(player.obj.pos.y, 40);
  EXPECT_EQ(player.obj.frame, 0);
  EXPECT_EQ(player.obj.age, 0);
  // Left as they were:
  EXPECT_EQ(game.stage, 2);
  EXPECT_EQ(game.score, 700);
  EXPECT_EQ(game.lives, 2);
  EXPECT_EQ(game.loop_count, 3);
  EXPECT_EQ(player.fuel_period, 18);
  EXPECT_EQ(player.laser_cooldown, 3);
  EXPECT_EQ(player.bomb_latch, TRUE);
}

TEST_F(MainLoopTest, NextLoopLowersTheFuelPeriodAfterTheStageStart) {
  struct Case {
    int period, loop;
  };
  // The timer takes the period before it is lowered: period 20 gives timer 20 and new period 19,
  // with the loop count going from 1 to 2.
  for (const Case c : {Case{20, 1}, Case{2, 19}, Case{1, 20}, Case{0, 21}}) {
    game.stage = 5;
    player.fuel_period = static_cast<int16_t>(c.period);
    game.loop_count = static_cast<int16_t>(c.loop);
    start_next_loop();
    EXPECT_EQ(game.stage, 0);
    EXPECT_EQ(player.fuel_timer, c.period) << "the first unit burns after the old period";
    EXPECT_EQ(player.fuel_period, c.period - 1);
    EXPECT_EQ(game.loop_count, c.loop + 1);
  }
}

TEST_F(MainLoopTest, DeathIsOverOnlyWithTheShipDestroyedAndNoExplosionLeft) {
  struct Case {
    int ship_state, explosions, expected;
  };
  // Death is over only when the ship is destroyed (state 1) and no explosion is left; a ship in
  // flight or about to start never counts.
  for (const Case c : {Case{1, 0, TRUE}, Case{1, 1, FALSE}, Case{0, 0, FALSE}, Case{2, 0, FALSE}}) {
    player.state = static_cast<int16_t>(c.ship_state);
    explosion_count = static_cast<int16_t>(c.explosions);
    EXPECT_EQ(is_death_over(), c.expected) << c.ship_state << " " << c.explosions;
  }
}

// With one reserve, a single frame restarts the same stage with a ship about to start and full
// fuel, while the score stays the same.
TEST_F(MainLoopTest, ALostShipWithReservesRestartsTheStage) {
  set_state(STATE_PLAYER_ONE);
  set_state(STATE_PLAYING);
  game.stage = 2;
  game.score = 300;
  game.lives = 1;
  player.state = 1;
  explosion_count = 0;
  ASSERT_TRUE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_PLAYING);
  EXPECT_EQ(player.state, 2);
  EXPECT_EQ(player.fuel, 112);
  EXPECT_EQ(game.stage, 2);
  EXPECT_EQ(game.score, 300);
}

// The lost ship and the held ESC both lead to game over in the same update; the count over ranking
// entries 0 to 9 checks that the score is ranked only once.
TEST_F(MainLoopTest, TheLastLostShipEndsTheGameOnceEvenWithEscHeld) {
  set_state(STATE_PLAYER_ONE);
  set_state(STATE_PLAYING);
  game.score = 30000;
  game.lives = 0;
  player.state = 1;
  explosion_count = 0;
  headless::hold_keys({KEY_ESC});
  update_game();
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  int entries = 0;
  for (int i = 0; i <= 9; ++i) entries += high_scores[i] == 30000;
  EXPECT_EQ(entries, 1) << "the score must enter the ranking once";
}

// ESC is ignored while "PLAYER ONE" shows; a timer of 151 is past its 150 frames, so the next
// update enters play.
TEST_F(MainLoopTest, EscEndsAGameInPlayButNotDuringPlayerOne) {
  set_state(STATE_PLAYER_ONE);
  headless::hold_keys({KEY_ESC});
  update_game();
  EXPECT_EQ(game.state, STATE_PLAYER_ONE);
  game.state_timer = 151;
  update_game();  // enters play
  update_game();  // the first update of play sees ESC
  EXPECT_EQ(game.state, STATE_GAME_OVER);
}

// key_clear leaves a held key held: an ESC kept down through "GAME  OVER" ends the program on the
// ranking's first frame, where the start prompt looks at it.
TEST_F(MainLoopTest, EscHeldFromPlayThroughGameOverEndsTheProgramOnTheRanking) {
  set_state(STATE_PLAYER_ONE);
  set_state(STATE_PLAYING);
  headless::hold_keys({KEY_ESC});
  // The first frame of play sees the held ESC and ends the game.
  ASSERT_TRUE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  // 120 more frames keep game over on screen; the next frame enters the ranking, whose start
  // prompt sees ESC, so run_frames reports that the program ended.
  ASSERT_TRUE(harness::run_frames(120));
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  EXPECT_FALSE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_RANKING);
}

// Course length 600, base stage starting at 450: the first end point is 600 + 150 = 750 and the
// second is 2 * 600 - 450 + 150 = 900.
TEST_F(MainLoopTest, BaseStageEndsAtTheFirstEndPointOnlyWithTheBaseDestroyed) {
  const int length = 600;
  const int base_start = 450;
  play_base_stage(length, base_start);
  // At the first end point the stage ends only if the base was destroyed.
  game.level_pos = length + 150;
  update_game();
  EXPECT_EQ(game.state, STATE_PLAYING);

  play_base_stage(length, base_start);
  game.level_pos = length + 150;
  game.base_destroyed = TRUE;
  update_game();
  EXPECT_EQ(game.state, STATE_MISSION_END);

  play_base_stage(length, base_start);
  // At the second end point the stage ends even with the base intact.
  game.level_pos = 2 * length - base_start + 150;
  update_game();
  EXPECT_EQ(game.state, STATE_MISSION_END);

  play_base_stage(length, base_start);
  game.level_pos = 2 * length - base_start + 150;
  game.stage = 4;
  update_game();
  EXPECT_EQ(game.state, STATE_PLAYING) << "only the base stage ends this way";
}

// ESC held in the frame that reaches the base-stage end gives game over, not the result.
TEST_F(MainLoopTest, EscInTheFrameOfTheBaseStageEndEndsTheGame) {
  play_base_stage(600, 450);
  game.level_pos = 2 * 600 - 450 + 150;
  headless::hold_keys({KEY_ESC});
  update_game();
  EXPECT_EQ(game.state, STATE_GAME_OVER);
}

// A timer of 181 is past the result's 180 frames: a destroyed base leads to stage 0 of the next
// loop with a lower fuel period, an intact one back to stage 5 of the same loop; base_destroyed is
// cleared either way.
TEST_F(MainLoopTest, TheResultLeadsToTheNextLoopOrBackToTheBaseStage) {
  for (const bool destroyed : {true, false}) {
    set_state(STATE_PLAYER_ONE);
    game.stage = 5;
    game.loop_count = 1;
    set_state(STATE_MISSION_END);
    game.base_destroyed = truth(destroyed);
    game.state_timer = 181;
    update_game();
    EXPECT_EQ(game.state, STATE_PLAYING);
    EXPECT_EQ(game.stage, destroyed ? 0 : 5);
    EXPECT_EQ(game.loop_count, destroyed ? 2 : 1);
    EXPECT_EQ(player.fuel_period, destroyed ? 19 : 20);
    EXPECT_EQ(player.state, 2);
    EXPECT_EQ(game.base_destroyed, 0);
  }
}

// Stage 3 with no lives left stands for where the last game ended; the demonstration keeps that
// stage and gives itself one life.
TEST_F(MainLoopTest, TheDemonstrationFliesTheStageAtWhichTheLastGameEnded) {
  set_state(STATE_SCORE_TABLE);
  game.stage = 3;
  game.lives = 0;
  game.state_timer = 481;
  update_game();
  EXPECT_EQ(game.state, STATE_DEMO);
  EXPECT_EQ(game.stage, 3);
  EXPECT_EQ(game.lives, 1);
  EXPECT_EQ(player.state, 2);

  // Its end enters the title, which leaves lists and ship as they were.
  player.state = 1;
  explosion_count = 0;
  enemy_count = 0;
  update_game();
  EXPECT_EQ(game.state, STATE_TITLE);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(player.state, 1);
}

// While the ship is destroyed, the frame counter and level position stay still, yet the explosion
// still ages from 5 to 6.
TEST_F(MainLoopTest, TheTerrainStandsStillWhileNoShipFliesButExplosionsGoOn) {
  set_state(STATE_PLAYER_ONE);
  set_state(STATE_PLAYING);
  player.state = 1;
  explosions[0] = {SPRITE_BOMB_EXPLOSION, {100, 100}, 0, 5};
  explosion_count = 1;
  const int16_t frame_counter = game.frame_counter;
  const int16_t level_pos = game.level_pos;
  update_game();
  EXPECT_EQ(game.frame_counter, frame_counter);
  EXPECT_EQ(game.level_pos, level_pos);
  EXPECT_EQ(explosions[0].age, 6);

  // State 0 is a ship in flight, which scrolls the terrain again.
  player.state = 0;
  update_game();
  EXPECT_NE(game.frame_counter, frame_counter) << "a flying ship scrolls the terrain";
}

// Each frame run presents exactly one frame and adds one to the state timer.
TEST_F(MainLoopTest, EveryFrameIsPresentedAndCounted) {
  const int64_t shown = headless::frames_displayed();
  ASSERT_TRUE(harness::run_frames(3));
  EXPECT_EQ(headless::frames_displayed(), shown + 3);
  EXPECT_EQ(game.state_timer, 3);
}

}  // namespace
