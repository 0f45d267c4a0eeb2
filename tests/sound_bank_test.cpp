// The sound bank over the headless runtime: loading by name, the operations it hands on, the
// silent demonstration, and where loading stops at a missing sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"
#include "support/load_error.h"

namespace {

const std::vector<std::string> NAMES = {"laser",            "fuel-warning", "small-explosion", "engine",
                                        "rocket-explosion", "bomb",         "start-game",      "explosion"};

std::vector<std::string> logged() {
  std::vector<std::string> ops;
  for (const headless::SoundOp& op : headless::sound_log()) ops.push_back(op.op + " " + headless::sound_path(op.handle));
  return ops;
}

TEST(SoundBankTest, LoadsTheEightSoundsInSlotOrder) {
  harness::GameFolder folder;
  headless::reset();
  load_sounds();
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_GT(sounds[slot], 0) << NAMES[slot];
    EXPECT_EQ(headless::sound_path(sounds[slot]), "assets/" + NAMES[slot] + ".ogg");
  }
  EXPECT_EQ(sounds[8], 0);
  EXPECT_TRUE(headless::sound_log().empty());
}

TEST(SoundBankTest, PlayAndLoopAreSilentInTheDemonstrationButStopIsNot) {
  harness::GameFolder folder;
  headless::reset();
  load_sounds();
  for (int16_t state = STATE_TITLE; state <= STATE_MISSION_END; ++state) {
    headless::clear_sound_log();
    game.state = state;
    play_sound(SOUND_LASER);
    loop_sound(SOUND_ENGINE);
    stop_sound(SOUND_FUEL_WARNING);
    std::vector<std::string> expected;
    if (state != STATE_DEMO) expected = {"play assets/laser.ogg", "loop assets/engine.ogg"};
    expected.push_back("stop assets/fuel-warning.ogg");
    EXPECT_EQ(logged(), expected) << "state " << state;
  }
}

// Loading stops at the missing sound: the sounds before it have their handles, it and the ones
// after it none.
TEST(SoundBankTest, AMissingSoundEndsLoadingAtItsSlot) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"bomb.ogg"});
  headless::reset();
  EXPECT_THROW(load_sounds(), headless::ProgramEnded);
  EXPECT_TRUE(load_error::screen_names("bomb"));
  for (int slot = 0; slot < 5; ++slot) EXPECT_GT(sounds[slot], 0) << NAMES[slot];
  for (int slot = 5; slot < 8; ++slot) EXPECT_EQ(sounds[slot], 0) << NAMES[slot];
}

}  // namespace
