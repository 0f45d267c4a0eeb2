// Whole games, frame by frame, as a player meets them: the attract cycle, a scripted game that
// destroys every kind of enemy, a game that loses every ship and enters the ranking, and the end
// of the base stage with and without the base destroyed. The key frames of each run are kept as
// golden hashes in tests/golden/scenarios.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "png_io/png_io.h"
#include "replay.h"
#include "support/game_harness.h"
#include "support/scripted_play.h"

namespace {

namespace fs = std::filesystem;
using scripted_play::Pilot;

constexpr double TIME_OF_DAY = 36000;  // seeds the random generator the same way every run

// One golden line: "SCENARIO FRAME STATE HASH what it shows". TVX_PRINT_GOLDEN=1 prints the lines
// as this run computes them, for review and for updating the file.
struct Golden {
  int frame;
  int state;
  std::string hash;
  std::string what;
};

std::vector<Golden> goldens_of(const std::string& scenario) {
  std::vector<Golden> result;
  std::ifstream in(GOLDEN_SCENARIOS);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    Golden g;
    words >> name >> g.frame >> g.state >> g.hash;
    std::getline(words, g.what);
    if (name == scenario) result.push_back(g);
  }
  return result;
}

// Kinds of enemy destroyed in a frame, from the explosions it created and the points it scored.
std::vector<int> kinds_destroyed(int points) {
  std::vector<int> kinds;
  for (int i = 0; i < explosion_count; ++i) {
    const GameObject& e = explosions[i];
    if (e.age != 0) continue;
    if (e.sprite == SPRITE_UFO_EXPLOSION) kinds.push_back(KIND_UFO);
    if (e.sprite == SPRITE_POINTS) kinds.push_back(KIND_MYSTERY);
    if (e.sprite == SPRITE_EXPLOSION && (points == 50 || points == 80)) kinds.push_back(KIND_ROCKET);
    if (e.sprite == SPRITE_EXPLOSION && points == 150) kinds.push_back(KIND_FUEL_TANK);
    if (e.sprite == SPRITE_EXPLOSION && points == 800) kinds.push_back(KIND_BASE);
  }
  return kinds;
}

// A run of the game from start-up: the state of every frame and the hashes of the golden frames.
class ScenarioTest : public testing::Test {
 protected:
  // The generated assets, or a copy of them with our own course.
  void boot(bool own_course) {
    harness::GameFolder::generated_assets();  // found from the build folder, before leaving it
    if (own_course) {
      folder_ = std::make_unique<harness::GameFolder>(fs::path());
      folder_->copy_assets_with_course(scripted_play::scenario_course());
    } else {
      folder_ = std::make_unique<harness::GameFolder>();
    }
    headless::reset();
    headless::set_time_of_day(TIME_OF_DAY);
    ASSERT_TRUE(harness::run_startup());
    const std::string scenario = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const Golden& g : goldens_of(scenario)) golden_frames_[g.frame] = g;
    states_.push_back(game.state);  // frame 0: start-up
  }

  // Runs one frame with the keys held; false when the program ended.
  bool frame(const std::vector<int>& keys) {
    headless::hold_keys(keys);
    const int score_before = game.score;
    const bool ship_was_lost = player.state == 1;
    if (!harness::run_frames(1)) return false;
    if (game.state == STATE_PLAYING) {
      for (int kind : kinds_destroyed(game.score - score_before)) destroyed_.insert(kind);
      if (player.state == 1 && !ship_was_lost) losses_x_.push_back(player.obj.pos.x);
    }
    const int n = static_cast<int>(states_.size());
    states_.push_back(game.state);
    if (golden_frames_.count(n) != 0) {
      const headless::Frame& f = headless::last_frame();
      hashes_[n] = replay::frame_hash(f.indices.data(), f.indices.size(), f.palette.data());
      save_picture(n);
    }
    return true;
  }

  // Runs frames, with the keys the pilot picks (none without a pilot), until `done` holds; false
  // when `limit` frames pass first or the program ends.
  template <typename Done>
  bool run_until(const Pilot* pilot, int limit, Done done) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!frame(pilot != nullptr ? scripted_play::pilot_keys(*pilot, frames()) : std::vector<int>{})) return false;
    }
    return done();
  }

  // With TVX_SCENARIO_PNG naming a folder, each golden frame is also written there as a PNG.
  void save_picture(int n) const {
    const char* dir = std::getenv("TVX_SCENARIO_PNG");
    if (dir == nullptr) return;
    const headless::Frame& f = headless::last_frame();
    const std::string scenario = testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path file = fs::path(dir) / (scenario + "-" + std::to_string(n) + ".png");
    png_io::write(file, {f.width, f.height, 4, f.rgba()});
  }

  int frames() const { return static_cast<int>(states_.size()) - 1; }

  // The runs of equal states: (state, number of frames), start-up left out.
  std::vector<std::pair<int, int>> state_runs() const {
    std::vector<std::pair<int, int>> runs;
    for (size_t k = 1; k < states_.size(); ++k) {
      if (runs.empty() || runs.back().first != states_[k]) runs.push_back({states_[k], 0});
      ++runs.back().second;
    }
    return runs;
  }

  void TearDown() override {
    const bool print = std::getenv("TVX_PRINT_GOLDEN") != nullptr;
    const std::string scenario = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& [n, g] : golden_frames_) {
      ASSERT_LT(n, static_cast<int>(states_.size())) << "golden frame " << n << " was not reached";
      if (print) std::cout << scenario << " " << n << " " << states_[n] << " " << hashes_[n] << g.what << "\n";
      EXPECT_EQ(states_[n], g.state) << "frame " << n << g.what;
      EXPECT_EQ(hashes_[n], g.hash) << "frame " << n << g.what << ": the picture changed; look at it "
                                    << "(terravex-replay --png) and, if it is right, update the golden file";
    }
    folder_.reset();
  }

  std::unique_ptr<harness::GameFolder> folder_;
  std::vector<int> states_;
  std::map<int, Golden> golden_frames_;
  std::map<int, std::string> hashes_;
  std::set<int> destroyed_;  // kinds of enemy destroyed in play
  std::vector<int> losses_x_;  // where the ship was when each ship was lost in play
};

TEST_F(ScenarioTest, AttractCycle) {
  boot(false);
  ASSERT_TRUE(run_until(nullptr, 6000, [&] { return state_runs().size() == 6; }));
  const auto runs = state_runs();
  EXPECT_EQ(runs[0], std::make_pair(0, 481));
  EXPECT_EQ(runs[1], std::make_pair(1, 481));
  EXPECT_EQ(runs[2], std::make_pair(2, 481));
  EXPECT_EQ(runs[3].first, 3);
  EXPECT_EQ(runs[4], std::make_pair(0, 481)) << "the demonstration ends on the title";
  EXPECT_EQ(runs[5].first, 1);
  for (const headless::SoundOp& op : headless::sound_log()) {
    EXPECT_EQ(op.op, "stop") << "the attract sequence plays no sound";
  }
  EXPECT_TRUE(headless::error_log().empty());
}

TEST_F(ScenarioTest, ScriptedGameDestroysEveryKind) {
  boot(true);
  const Pilot pilot{.drop_bombs = true};
  ASSERT_TRUE(run_until(&pilot, 4000, [&] { return game.state == STATE_MISSION_END; }));
  EXPECT_EQ(destroyed_, (std::set<int>{KIND_ROCKET, KIND_FUEL_TANK, KIND_MYSTERY, KIND_BASE, KIND_UFO}));
  EXPECT_TRUE(losses_x_.empty());
  EXPECT_TRUE(headless::error_log().empty());
}

TEST_F(ScenarioTest, BaseDestroyedBeginsLoopTwo) {
  boot(true);
  const Pilot pilot;
  ASSERT_TRUE(run_until(&pilot, 4000, [&] { return game.state == STATE_MISSION_END; }));
  const int course_length = static_cast<int>(level_data.size());
  EXPECT_NE(game.base_destroyed, 0);
  EXPECT_EQ(game.stage, 5);
  EXPECT_EQ(game.level_pos, course_length + 150);
  const int result_start = frames();
  ASSERT_TRUE(run_until(&pilot, 400, [&] { return game.state != STATE_MISSION_END; }));
  EXPECT_EQ(frames() - result_start, 181) << "\"CONGRATULATIONS\" is shown for 181 frames";
  EXPECT_EQ(game.state, STATE_PLAYING);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(game.loop_count, 2);
  EXPECT_EQ(player.fuel_period, 19);
  EXPECT_EQ(player.fuel, 112);
  EXPECT_EQ(player.fuel_timer, 20) << "the first unit of the new loop burns after the old period";
  EXPECT_EQ(game.level_pos, 7) << "the course is read again from its first record";
  EXPECT_TRUE(losses_x_.empty());
}

TEST_F(ScenarioTest, BaseMissedReplaysTheBaseStage) {
  boot(true);
  const Pilot pilot{.shoot_base = false};
  ASSERT_TRUE(run_until(&pilot, 6000, [&] { return game.state == STATE_MISSION_END; }));
  const int course_length = static_cast<int>(level_data.size());
  EXPECT_EQ(game.base_destroyed, 0);
  EXPECT_EQ(game.level_pos, 2 * course_length - stage_start[5] + 150);
  const int result_start = frames();
  ASSERT_TRUE(run_until(&pilot, 400, [&] { return game.state != STATE_MISSION_END; }));
  EXPECT_EQ(frames() - result_start, 181) << "\"DISASTER - YOU FAILED\" is shown for 181 frames";
  EXPECT_EQ(game.state, STATE_PLAYING);
  EXPECT_EQ(game.stage, 5);
  EXPECT_EQ(game.loop_count, 1);
  EXPECT_EQ(player.fuel_period, 20);
  EXPECT_EQ(player.fuel, 112);
  EXPECT_EQ(game.level_pos, stage_start[5] + 6) << "the base stage is read again from its first record";
  EXPECT_TRUE(losses_x_.empty());
}

TEST_F(ScenarioTest, LosingEveryShipEntersTheRanking) {
  boot(true);
  const Pilot pilot{.crash_at_score = 1100};
  ASSERT_TRUE(run_until(&pilot, 6000, [&] { return game.state == STATE_GAME_OVER; }));
  EXPECT_EQ(game.lives, 0);
  EXPECT_EQ(losses_x_.size(), 3u);
  for (const int x : losses_x_) {
    EXPECT_TRUE(x >= 194 && x <= 201) << "x " << x << ": each ship flies into the wall past the newest column";
  }
  const int score = game.score;
  EXPECT_GE(score, 1100);
  EXPECT_EQ(game.new_rank, 9);
  EXPECT_EQ(high_scores[9], score);
  const int game_over_start = frames();
  ASSERT_TRUE(run_until(&pilot, 400, [&] { return game.state != STATE_GAME_OVER; }));
  EXPECT_EQ(frames() - game_over_start, 121) << "\"GAME  OVER\" is shown for 121 frames";
  EXPECT_EQ(game.state, STATE_RANKING);
  std::ifstream saved("scores.txt", std::ios::binary);
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str(), " 10000 \r\n 9000 \r\n 8000 \r\n 7000 \r\n 6000 \r\n 5000 \r\n 4000 \r\n 3000 \r\n 2000 \r\n " +
                            std::to_string(score) + " \r\n");
  EXPECT_TRUE(headless::error_log().empty());
}

}  // namespace
