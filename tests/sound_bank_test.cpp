// The sound bank over the headless runtime: loading by name, the operations it hands on, the
// silent demonstration, and the load-error screen for a missing sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> NAMES = {"laser",            "fuel-warning", "small-explosion", "engine",
                                        "rocket-explosion", "bomb",         "start-game",      "explosion"};

void fresh_start() {
  headless::reset();
}

std::vector<std::string> logged() {
  std::vector<std::string> ops;
  for (const headless::SoundOp& op : headless::sound_log()) ops.push_back(op.op + " " + headless::sound_path(op.handle));
  return ops;
}

TEST(SoundBankTest, LoadsTheEightSoundsInSlotOrder) {
  harness::GameFolder folder;
  fresh_start();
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
  fresh_start();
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

TEST(SoundBankTest, MissingSoundIsNamedByItsBareNameAndEndsStartUp) {
  const fs::path assets = fs::temp_directory_path() / ("terravex-sounds-" + std::to_string(::getpid()));
  fs::create_directories(assets);
  for (const std::string& name : NAMES) {
    if (name != "bomb") fs::copy_file(harness::GameFolder::generated_assets() / (name + ".ogg"), assets / (name + ".ogg"));
  }
  {
    harness::GameFolder folder(assets);
    fresh_start();
    EXPECT_THROW(load_sounds(), headless::ProgramEnded);
    ASSERT_TRUE(headless::text_screen_shown());
    const std::vector<std::string> rows = headless::text_screen_rows();
    EXPECT_EQ(rows[0].substr(0, rows[0].find_last_not_of(' ') + 1), "Unable to load bomb");
    for (int slot = 0; slot < 5; ++slot) EXPECT_GT(sounds[slot], 0) << NAMES[slot];
    for (int slot = 5; slot < 8; ++slot) EXPECT_EQ(sounds[slot], 0) << NAMES[slot];
  }
  fs::remove_all(assets);
}

}  // namespace
