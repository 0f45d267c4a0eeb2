// The attract and end screens and the start prompt.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/drawing/drawing.h"
#include "game/game_state/game_state.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"
#include "support/canvas_probe.h"
#include "support/game_harness.h"

namespace {

using probe::drawn;
using probe::Pixels;

// ASCII codes, as given to headless::hold_keys.
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
const std::string PROMPT = "PRESS SPACE TO START, ESC TO QUIT";

class ScreensTest : public testing::Test {
 protected:
  // Fixed nonzero scores, so the score line drawn by draw_scores in the expected pictures matches
  // the screens.
  void SetUp() override {
    ASSERT_TRUE(harness::boot());
    game.score = 1230;
    game.high_score = 9870;
  }

  harness::GameFolder folder_;
};

// Each screen is compared with a canvas holding draw_scores and the case's texts; any pixel
// outside those, or a text missing, fails the case.
TEST_F(ScreensTest, MessageScreensPlaceTheirTexts) {
  struct Case {
    const char* name;
    int16_t base_destroyed;
    void (*screen)();
    std::function<void()> expected;
  };
  const Case cases[] = {
      {"title", 0, draw_title,
       [] {
         draw_text(12, 6, "PLAY", 3);
         draw_text(8, 9, "- TERRAVEX -", 2);
         draw_text(3, 17, "HOW FAR CAN YOU INVADE", 1);
         draw_text(4, 20, "OUR TERRAVEX SYSTEM ?", 1);
       }},
      {"player one", 0, draw_player_one, [] { draw_text(9, 20, "PLAYER ONE", 0); }},
      {"game over", 0, draw_game_over,
       [] {
         draw_text(9, 20, "PLAYER ONE", 0);
         draw_text(9, 22, "GAME  OVER", 0);
       }},
      {"base destroyed", TRUE, draw_mission_result,
       [] {
         draw_text(7, 12, "CONGRATULATIONS", 1);
         draw_text(2, 14, "YOU COMPLETED YOUR DUTIES", 3);
         draw_text(2, 16, "GOOD LUCK NEXT TIME AGAIN", 2);
       }},
      {"base not destroyed", FALSE, draw_mission_result,
       [] {
         draw_text(4, 12, "DISASTER - YOU FAILED", 1);
         draw_text(5, 14, "TO DESTROY THE BASE", 3);
         draw_text(10, 16, "TRY AGAIN", 2);
       }},
  };
  for (const Case& c : cases) {
    // Set before both drawings, because draw_mission_result chooses its texts from it.
    game.base_destroyed = c.base_destroyed;
    const Pixels expected = drawn([&] {
      draw_scores();
      c.expected();
    });
    EXPECT_TRUE(probe::same_canvas(drawn(c.screen), expected)) << c.name;
  }
}

TEST_F(ScreensTest, RankingMarksTheNewEntryAndRightAlignsScores) {
  // Scores of 3, 2 and 1 digits and a negative one test the right alignment: all end in the same
  // column, the minus sign taking a cell like a digit.
  const int16_t scores[10] = {10000, 9000, 8000, 7000, 6000, 5000, 4000, 300, 20, -5};
  for (int i = 0; i < 10; ++i) high_scores[i] = scores[i];
  // new_rank is zero-based: 3 marks the fourth row.
  game.new_rank = 3;
  const Pixels ranking = drawn(draw_score_ranking);
  EXPECT_TRUE(probe::shows_text(ranking, 5, 4, "- SCORE RANKING -", 1));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 7, "1ST    10000 PTS", 3));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 9, "2ND     9000 PTS", 3));
  // Rows go two cells apart from row 7, so rank 4 is on row 13; only the marked row uses the last
  // argument 0 here.
  EXPECT_TRUE(probe::shows_text(ranking, 6, 13, "4TH     7000 PTS", 0));  // the new entry
  EXPECT_TRUE(probe::shows_text(ranking, 6, 15, "5TH     6000 PTS", 2));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 19, "7TH     4000 PTS", 4));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 21, "8TH      300 PTS", 4));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 23, "9TH       20 PTS", 4));
  EXPECT_TRUE(probe::shows_text(ranking, 6, 25, "10TH      -5 PTS", 4));

  // With no new entry the fourth row takes the same last argument as the fifth.
  game.new_rank = -1;
  EXPECT_TRUE(probe::shows_text(drawn(draw_score_ranking), 6, 13, "4TH     7000 PTS", 2));
}

TEST_F(ScreensTest, ScoreTableTypesOneCharacterEveryStep) {
  const char* lines[6] = {" ...  50 PTS", " ...  80 PTS", " ... 100 PTS", " ... 150 PTS", " ... 800 PTS", " ... MYSTERY"};
  // The table once the given number of its lines, and then the partial text, have typed out.
  auto typed = [&](int full_lines, const std::string& partial) {
    return drawn([&] {
      draw_scores();
      draw_text(7, 7, "- SCORE TABLE -", 3);
      draw_sprite(KIND_ROCKET, 0, 64, 74);
      draw_sprite(KIND_ROCKET, 2, 64, 98);
      draw_sprite(KIND_UFO, 0, 64, 122);
      draw_sprite(KIND_FUEL_TANK, 0, 64, 146);
      draw_sprite(KIND_BASE, 0, 64, 170);
      draw_sprite(KIND_MYSTERY, 0, 64, 194);
      for (int i = 0; i < full_lines; ++i) draw_text(10, 3 * i + 10, lines[i], 0);
      draw_text(10, 3 * full_lines + 10, partial, 0);
    });
  };
  struct Case {
    int timer;
    Pixels expected;
  };
  const Pixels nothing_typed = typed(0, "");
  // Up to timer 11 nothing shows; at 12 the leading blank and one dot are out, at 15 a second dot;
  // at 367 the last line lacks its final letter, and from 368 all six lines stay whole through
  // 480.
  const Case cases[] = {
      {0, nothing_typed},             {7, nothing_typed},   {8, nothing_typed},  {11, nothing_typed},
      {12, typed(0, " .")},           {14, typed(0, " .")}, {15, typed(0, " ..")},
      {367, typed(5, " ... MYSTER")}, {368, typed(6, "")},  {480, typed(6, "")},
  };
  for (const Case& c : cases) {
    game.state_timer = c.timer;
    EXPECT_TRUE(probe::same_canvas(drawn(draw_score_table), c.expected)) << "T = " << c.timer;
  }
  // The built-in texts are the ones typed out.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(score_table_texts[i].substr(0, 12), lines[i]);
}

TEST_F(ScreensTest, ScoreTableRestoresPaletteSchemeZeroEveryFrame) {
  // Another scheme set beforehand shows that drawing the table alone brings back scheme 0.
  set_palette_scheme(3);
  game.state_timer = 100;
  drawn(draw_score_table);
  EXPECT_EQ(game.palette_scheme, 0);
}

TEST_F(ScreensTest, PromptShowsFortyEightFramesOfSixty) {
  // Shown while counter % 60 < 48: 47 is shown, 48 and 59 hidden, 60 shown again; 60047 and 60048
  // check that the phase still holds far from zero.
  for (int counter : {0, 47, 48, 59, 60, 60 * 1000 + 47, 60 * 1000 + 48}) {
    blink_counter = counter;
    const Pixels frame = drawn(handle_start_prompt);
    const bool shown = counter % 60 < 48;
    // Cells 4 to 27 hold the prompt up to the "S" of "ESC"; the rest is clipped away.
    const std::string visible = PROMPT.substr(0, 24);
    EXPECT_EQ(static_cast<bool>(probe::shows_text(frame, 4, 31, visible, 0)), shown) << "counter " << counter;
    // A hidden prompt leaves the canvas exactly as an empty drawing.
    EXPECT_EQ(static_cast<bool>(probe::same_canvas(frame, drawn([] {}))), !shown) << "counter " << counter;
    // Each call advances the counter by one, whether the prompt is shown or not.
    EXPECT_EQ(blink_counter, counter + 1);
  }
}

TEST_F(ScreensTest, BlinkPhaseRunsOnAcrossStates) {
  // After 481 + 481 + 5 frames the game is in the score table, and the counter equals the number
  // of frames run: no state change resets it.
  ASSERT_TRUE(harness::run_frames(481 + 481 + 5));
  EXPECT_EQ(game.state, STATE_SCORE_TABLE);
  EXPECT_EQ(blink_counter, 481 + 481 + 5);
}

// The start prompt's keys, frame by frame: the keys held during each frame and what follows.
struct KeyStep {
  std::vector<int> held;
  int16_t state_after;
  int16_t latch_after;
};

class StartPromptTest : public ScreensTest {
 protected:
  // Each step holds its keys for exactly one frame, then checks the state and space_latch; the
  // ASSERT ends the script at the first frame that ends the program.
  void run_script(const std::vector<KeyStep>& steps) {
    for (size_t n = 0; n < steps.size(); ++n) {
      headless::hold_keys(steps[n].held);
      ASSERT_TRUE(harness::run_frames(1)) << "step " << n;
      EXPECT_EQ(game.state, steps[n].state_after) << "step " << n;
      EXPECT_EQ(space_latch, steps[n].latch_after) << "step " << n;
    }
  }

  // The score table's time runs out: the demonstration begins.
  static void enter_demonstration() {
    set_state(STATE_SCORE_TABLE);
    // A timer of 481 lets a single frame end the score table.
    game.state_timer = 481;
    ASSERT_TRUE(harness::run_frames(1));
    ASSERT_EQ(game.state, STATE_DEMO);
  }
};

TEST_F(StartPromptTest, SpaceReleaseStartsAGame) {
  // The press sets the latch and holding keeps it; the release starts the game and clears the
  // latch, and the last step shows nothing further happens.
  run_script({{{}, STATE_TITLE, FALSE},
              {{KEY_SPACE}, STATE_TITLE, TRUE},
              {{KEY_SPACE}, STATE_TITLE, TRUE},
              {{}, STATE_PLAYER_ONE, FALSE},
              {{}, STATE_PLAYER_ONE, FALSE}});
}

TEST_F(StartPromptTest, ReleaseWhileThePromptIsHiddenStartsAGameAllTheSame) {
  // 48 is the first hidden phase, so press and release both fall while the prompt is not drawn.
  blink_counter = 48;
  run_script({{{KEY_SPACE}, STATE_TITLE, TRUE}, {{}, STATE_PLAYER_ONE, FALSE}});
}

TEST_F(StartPromptTest, EscWaitsWhileSpaceIsHeldThenEndsTheProgram) {
  // ESC pressed while SPACE is held leaves the title; releasing SPACE with ESC still down then
  // ends the program instead of starting a game.
  run_script({{{KEY_SPACE}, STATE_TITLE, TRUE}, {{KEY_SPACE, KEY_ESC}, STATE_TITLE, TRUE}});
  headless::hold_keys({KEY_ESC});  // SPACE released while ESC is still held
  EXPECT_FALSE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_TITLE) << "no game started";
  EXPECT_TRUE(headless::sound_log().empty()) << "no start-game sound";
}

TEST_F(StartPromptTest, EscAloneEndsTheProgram) {
  headless::hold_keys({KEY_ESC});
  EXPECT_FALSE(harness::run_frames(1));
}

TEST_F(StartPromptTest, PressAndReleaseBetweenTwoFramesIsNotSeen) {
  // Both calls come before any frame runs, and only the keys held when a frame runs are seen, so
  // the latch never sets.
  headless::hold_keys({KEY_SPACE});
  headless::hold_keys({});
  run_script({{{}, STATE_TITLE, FALSE}, {{}, STATE_TITLE, FALSE}});
}

TEST_F(StartPromptTest, SpaceHeldFromGameOverIsLatchedOnTheRanking) {
  set_state(STATE_GAME_OVER);
  headless::hold_keys({KEY_SPACE});
  // Space is held through the whole game-over message, which handles no prompt, so the latch is
  // still FALSE; the first ranking frame latches the held key and the release starts the game.
  ASSERT_TRUE(harness::run_frames(121));  // the game-over message stays 121 frames
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  EXPECT_EQ(space_latch, FALSE) << "no prompt on the game-over screen";
  run_script({{{KEY_SPACE}, STATE_RANKING, TRUE}, {{}, STATE_PLAYER_ONE, FALSE}});
}

// The new state is set before its entry actions run, so the demonstration's silence is over by the
// time the start-game sound plays.
TEST_F(StartPromptTest, AGameStartedFromTheDemonstrationIsHeard) {
  enter_demonstration();
  run_script({{{KEY_SPACE}, STATE_DEMO, TRUE}});
  // Cleared after the press, so the log holds only the release frame's sound operations, in order.
  headless::clear_sound_log();
  run_script({{{}, STATE_PLAYER_ONE, FALSE}});
  std::vector<std::string> ops;
  for (const headless::SoundOp& op : headless::sound_log()) ops.push_back(op.op + " " + headless::sound_path(op.handle));
  const std::vector<std::string> expected = {"stop assets/fuel-warning.ogg", "stop assets/engine.ogg",
                                             "play assets/start-game.ogg"};
  EXPECT_EQ(ops, expected);
}

// The latch outlives the end of the demonstration: the release on the title starts the game.
TEST_F(StartPromptTest, SpaceHeldAsTheDemonstrationEndsStartsAGameOnTheTitle) {
  enter_demonstration();
  run_script({{{KEY_SPACE}, STATE_DEMO, TRUE}});
  player.state = 1;  // its ship is lost, and no explosion is left
  explosion_count = 0;
  // With those set, the next frame ends the demonstration on the title with the latch still TRUE,
  // and the release one frame later starts the game.
  run_script({{{KEY_SPACE}, STATE_TITLE, TRUE}, {{}, STATE_PLAYER_ONE, FALSE}});
}

TEST_F(StartPromptTest, NoPromptBeforeAGame) {
  set_state(STATE_PLAYER_ONE);
  const int32_t counter = blink_counter;
  // Ten frames with both keys held, then a release: the program runs on, no state change, no latch
  // and no blink step, since PLAYER_ONE handles no prompt.
  headless::hold_keys({KEY_SPACE, KEY_ESC});
  ASSERT_TRUE(harness::run_frames(10));
  headless::hold_keys({});
  ASSERT_TRUE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_PLAYER_ONE);
  EXPECT_EQ(space_latch, FALSE);
  EXPECT_EQ(blink_counter, counter);
}

}  // namespace
