// The score ranking: reading scores.txt, entering a game's score and writing the file back.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/game_harness.h"

namespace {

namespace fs = std::filesystem;
using Ranking = std::array<int16_t, 10>;

constexpr Ranking DEFAULTS = {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000};

Ranking ranking() {
  Ranking r;
  for (int i = 0; i < 10; ++i) r[i] = high_scores[i];
  return r;
}

void set_ranking(const Ranking& r) {
  for (int i = 0; i < 10; ++i) high_scores[i] = r[i];
}

void write_file(const std::string& bytes) { std::ofstream("scores.txt", std::ios::binary) << bytes; }

std::optional<std::string> read_file() {
  std::ifstream in("scores.txt", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The file as the game writes it.
std::string file_of(const Ranking& r) {
  std::string bytes;
  for (int16_t v : r) bytes += (v < 0 ? "" : " ") + std::to_string(v) + " \r\n";
  return bytes;
}

class ScoreRankingTest : public testing::Test {
 protected:
  void SetUp() override { start_afresh(); }

  // No ranking, no errors and no scores.txt, as before start-up.
  static void start_afresh() {
    headless::reset();
    game.new_rank = -1;
    fs::remove("scores.txt");
  }

  harness::GameFolder folder_{""};  // a folder of its own, without assets
};

TEST_F(ScoreRankingTest, ReadsTheFileOrFallsBackToTheDefaults) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    Ranking expected;
  };
  const Case cases[] = {
      {"no file", std::nullopt, DEFAULTS},
      {"empty file", "", DEFAULTS},
      {"five lines", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n", DEFAULTS},
      {"line four above 32767", " 100 \r\n 200 \r\n 300 \r\n 32768 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n 9 \r\n 10 \r\n",
       {10000, 9000, 8000, 7000, 5, 6, 7, 8, 9, 10}},
      {"letters after a number", "123abc\r\n-45xyz\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n",
       {123, -45, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"empty lines", "\r\n 2 \r\n\r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 8 \r\n 9 \r\n\r\n", {0, 2, 0, 4, 5, 6, 7, 8, 9, 0}},
      {"rising order", file_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"lines after the tenth", file_of({-32768, 2, 3, 4, 5, 6, 7, 8, 9, 32767}) + " 11 \r\nxyz\r\n",
       {-32768, 2, 3, 4, 5, 6, 7, 8, 9, 32767}},
  };
  for (const Case& c : cases) {
    start_afresh();
    if (c.file) write_file(*c.file);
    load_scores();
    EXPECT_EQ(ranking(), c.expected) << c.name;
    EXPECT_TRUE(headless::error_log().empty()) << c.name << ": reading reports nothing";
    EXPECT_EQ(read_file(), c.file) << c.name << ": the file is left as it was";

    // The trap is gone once loading has returned: a later error is reported and changes nothing.
    high_scores[0] = 123;
    raise_error(9);
    EXPECT_EQ(headless::error_log(), std::vector<int>{9}) << c.name;
    EXPECT_EQ(high_scores[0], 123) << c.name;
  }
}

TEST_F(ScoreRankingTest, AScoreGoesBeforeTheFirstEntryBelowIt) {
  struct Case {
    Ranking before;
    int16_t score;
    int16_t rank;
    Ranking after;
  };
  const Case cases[] = {
      {DEFAULTS, 1000, -1, DEFAULTS},  // not below 1000: no entry
      {DEFAULTS, 1010, 9, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1010}},
      {DEFAULTS, 5000, 6, {10000, 9000, 8000, 7000, 6000, 5000, 5000, 4000, 3000, 2000}},
      {DEFAULTS, 20000, 0, {20000, 10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000}},
      {DEFAULTS, -100, -1, DEFAULTS},  // a wrapped score enters only above a lower entry
      {{9, 8, 7, 6, 5, 4, 3, -3, -10, -20}, -5, 8, {9, 8, 7, 6, 5, 4, 3, -3, -5, -10}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 0, {5, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    start_afresh();
    set_ranking(c.before);
    game.new_rank = 4;  // left over from an earlier game
    game.score = c.score;
    record_high_score();
    EXPECT_EQ(game.new_rank, c.rank) << "score " << c.score;
    EXPECT_EQ(ranking(), c.after) << "score " << c.score;
    const auto expected_file = c.rank < 0 ? std::nullopt : std::optional(file_of(c.after));
    EXPECT_EQ(read_file(), expected_file) << "score " << c.score;
    EXPECT_TRUE(headless::error_log().empty());
  }
}

TEST_F(ScoreRankingTest, WrittenRankingReadsBackTheSame) {
  const Ranking saved = {32767, 500, 0, -1, -32768, 7, 6, 5, 4, 3};
  set_ranking(saved);
  save_scores();
  EXPECT_EQ(read_file(), " 32767 \r\n 500 \r\n 0 \r\n-1 \r\n-32768 \r\n 7 \r\n 6 \r\n 5 \r\n 4 \r\n 3 \r\n");
  set_default_scores();
  load_scores();
  EXPECT_EQ(ranking(), saved);
}

// A save that cannot complete, run in a child process with `restrict` applied first. The child
// reports the runtime errors shown and the ranking it holds; the test then checks the file.
void save_in_child(const std::function<void()>& restrict, const std::string& expected_report) {
  const auto child = [&] {
    rlimit file_size{};
    getrlimit(RLIMIT_FSIZE, &file_size);
    restrict();
    set_ranking(DEFAULTS);
    game.score = 1010;
    record_high_score();
    setrlimit(RLIMIT_FSIZE, &file_size);  // the report below must not be cut short
    std::string report = "errors:";
    for (int e : headless::error_log()) report += " " + std::to_string(e);
    report += "; rank " + std::to_string(game.new_rank) + " holds " + std::to_string(high_scores[game.new_rank]);
    std::fprintf(stderr, "%s\n", report.c_str());
    std::_Exit(0);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), expected_report);
}

std::string folder_listing() {
  std::string names;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) names += entry.path().filename().string() + " ";
  return names;
}

TEST_F(ScoreRankingTest, ReadOnlyFileGivesTenReportsAndKeepsTheOldRanking) {
  const std::string old_file = file_of({500, 400, 300, 200, 100, 50, 40, 30, 20, 10});
  write_file(old_file);
  fs::permissions("scores.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Root may write any file, so as root the save runs as an ordinary user. That user owns the
  // folder: a save that wrote a new file and renamed it over the old one would succeed there.
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(".", nobody->pw_uid, nobody->pw_gid), 0);
  }
  save_in_child(
      [&] {
        if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) std::_Exit(2);
      },
      "errors: 52 52 52 52 52 52 52 52 52 52; rank 9 holds 1010");
  EXPECT_EQ(read_file(), old_file);
  EXPECT_EQ(folder_listing(), "scores.txt ");
}

TEST_F(ScoreRankingTest, SaveFailingMidwayKeepsTheOldFileWhole) {
  const std::string old_file = file_of({500, 400, 300, 200, 100, 50, 40, 30, 20, 10});
  write_file(old_file);
  // A file size limit stands in for a full disk: writes past 20 bytes fail, whoever runs them.
  save_in_child(
      [] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 20;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
      },
      "errors:( 57){7}; rank 9 holds 1010");
  EXPECT_EQ(read_file(), old_file);
  EXPECT_EQ(folder_listing(), "scores.txt ");
}

// A whole game: started from the title, ended with ESC, its score entered and saved.
TEST(ScoreRankingScenario, AGameEndedWithEscEntersItsScore) {
  harness::GameFolder folder;
  ASSERT_TRUE(harness::boot());
  headless::hold_keys({32});  // SPACE
  ASSERT_TRUE(harness::run_frames(1));
  headless::hold_keys({});
  ASSERT_TRUE(harness::run_frames(1 + 150 + 1));
  ASSERT_EQ(game.state, STATE_PLAYING);
  game.score = 1500;
  headless::hold_keys({27});  // ESC
  ASSERT_TRUE(harness::run_frames(1));
  EXPECT_EQ(game.state, STATE_GAME_OVER);
  EXPECT_EQ(game.new_rank, 9);
  EXPECT_EQ(read_file(), file_of({10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1500}));
}

}  // namespace
