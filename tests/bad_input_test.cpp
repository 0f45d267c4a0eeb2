// The whole game over bad input: broken course files, sprite sheets too small for the layout, and
// score files that cannot be read or written. Each case gives the error reports that the game
// promises, goes on after Yes, never crashes or hangs, and keeps the stored ranking. (Pictures and
// sounds that cannot be loaded at all are the bad-file tables' of tests/replay/bad_asset_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "png_io/png_io.h"
#include "support/course_world.h"
#include "support/file_bytes.h"
#include "support/game_harness.h"
#include "support/scripted_play.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;
using course_world::Record;
using course_world::Stage;

// Errors reported so far that are not `number`.
std::vector<int> errors_other_than(int number) {
  std::vector<int> other;
  for (int e : headless::error_log()) {
    if (e != number) other.push_back(e);
  }
  return other;
}

class BadInputTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::GameFolder::generated_assets();  // found from the build folder, before leaving it
    folder_ = std::make_unique<harness::GameFolder>(fs::path());
    folder_->copy_assets_without({});
  }
  void TearDown() override {
    unlock_all();
    disk_.reset();
    folder_.reset();
  }

  fs::path asset(const std::string& name) const { return folder_->path() / "assets" / name; }

  // Boots with the error reports answered as given; false when the program ended.
  bool boot(bool answer_yes = true) {
    headless::reset();
    headless::answer_errors(answer_yes);
    return harness::run_startup();
  }

  // From the title: a game started with SPACE, played until its first frame of play.
  bool start_game() {
    headless::hold_keys({scripted_play::KEY_SPACE});
    if (!harness::run_frames(1)) return false;
    headless::hold_keys({});
    if (!harness::run_frames(152)) return false;
    return game.state == STATE_PLAYING;
  }

  // A game that ends with ESC at the given score; false when the program ended.
  bool play_game_scoring(int score) {
    if (!start_game()) return false;
    game.score = static_cast<int16_t>(score);  // the points of a game, without playing it
    headless::hold_keys({scripted_play::KEY_ESC});
    const bool went_on = harness::run_frames(1);
    headless::hold_keys({});
    return went_on;
  }

  // Makes a file refuse writing, even to root.
  bool lock(const fs::path& path) {
    if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0) return false;
    locked_.push_back(path);
    return true;
  }

  void unlock_all() {
    for (const fs::path& p : locked_) std::system(("chattr -i '" + p.string() + "'").c_str());
    locked_.clear();
  }

  std::unique_ptr<harness::GameFolder> folder_;
  std::vector<fs::path> locked_;
  std::unique_ptr<SmallDisk> disk_;
};

// ---- Course files ----

// The stage scan raises error 5 for each separator it cannot find, and Yes counts the failed
// read as one; a game then runs over what there is.
TEST_F(BadInputTest, EmptyAndShortCoursesAreReportedAndPlayGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> starts;
    bool reads_past_the_end;  // in play
  };
  const Case cases[] = {
      {"empty", "", {1, 8, 15, 22, 29, 36}, true},
      {"three bytes", std::string("\x00\x00\x14", 3), {1, 8, 15, 22, 29, 36}, true},
      // Its one stage starts over from its first record at the end of the data, as the base stage does.
      {"one stage only", course_world::make_course({Stage(4, Record{})}), {1, 32, 39, 46, 53, 60}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_bytes::write(asset("game-data.bin"), c.bytes);
    ASSERT_TRUE(boot());
    EXPECT_EQ(headless::error_log(), std::vector<int>(5, 5));
    for (int s = 0; s < 6; ++s) EXPECT_EQ(stage_start[s], c.starts[s]) << "stage " << s;
    EXPECT_TRUE(start_game());
    EXPECT_TRUE(harness::run_frames(300));
    EXPECT_EQ(errors_other_than(5), std::vector<int>{});
    EXPECT_EQ(headless::error_log().size() > 5, c.reads_past_the_end);
    EXPECT_FALSE(boot(false)) << "No ends the program at the first report";
    EXPECT_EQ(headless::error_log(), std::vector<int>{5});
  }
  fs::remove(asset("game-data.bin"));
  ASSERT_TRUE(boot());
  EXPECT_TRUE(fs::exists(asset("game-data.bin"))) << "a missing course file is created empty";
  EXPECT_EQ(fs::file_size(asset("game-data.bin")), 0u);
}

// The scenario course, changed in one place, played by the pilot: reports only of the kind
// expected, no crash, and the base stage's end only where the course allows it.
TEST_F(BadInputTest, MalformedCoursesArePlayedWithTheirReports) {
  const std::string good = scripted_play::scenario_course();
  std::string no_final_byte = good.substr(0, good.size() - 1);
  // A 255 in the middle of a record: the scan steps over it, and the floor row of that column is 255.
  std::string separator_inside = good;
  separator_inside[6 * 3 + 2] = static_cast<char>(255);
  // One byte too many in stage 0: every later separator is out of step with the records.
  std::string out_of_step = good;
  out_of_step.insert(6 * 3, 1, '\0');
  std::string bad_edges = good;
  bad_edges[6 * 4 + 1] = 2 * 30;  // ceiling edge code 30: no such tile
  bad_edges[6 * 5 + 3] = 2 * 29;  // floor edge code 29: no such tile
  std::string type_zero = good;
  type_zero[6 * 6 + 4] = 18;  // an object row with object type 0
  type_zero[6 * 6 + 5] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> allowed_errors;
    bool reaches_result;
  };
  const Case cases[] = {
      {"no final byte", no_final_byte, {5}, false},
      {"a separator inside a record", separator_inside, {}, true},
      {"separators out of step", out_of_step, {5, 9}, false},
      {"edge codes out of range", bad_edges, {9}, true},
      {"object type 0 with a row", type_zero, {5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file_bytes::write(asset("game-data.bin"), c.bytes);
    ASSERT_TRUE(boot());
    const scripted_play::Pilot pilot;
    bool result_seen = false;
    // The base stage ends about 1150 frames into the game when the course is good.
    for (int64_t frame = 0; frame < 1500 && !result_seen; ++frame) {
      headless::hold_keys(scripted_play::pilot_keys(pilot, frame));
      ASSERT_TRUE(harness::run_frames(1));
      result_seen = game.state == STATE_MISSION_END;
    }
    EXPECT_EQ(result_seen, c.reaches_result);
    for (int e : headless::error_log()) {
      EXPECT_NE(std::find(c.allowed_errors.begin(), c.allowed_errors.end(), e), c.allowed_errors.end()) << "error " << e;
    }
    if (!c.allowed_errors.empty()) {
      EXPECT_FALSE(headless::error_log().empty());
    }
  }
}

// A course longer than 16-bit positions reach: the stage scan's position wraps below 1, which
// reads outside the data, and play goes on over whatever the scan found.
TEST_F(BadInputTest, CourseBeyondSixteenBitPositionsIsPlayedWithReports) {
  file_bytes::write(asset("game-data.bin"), course_world::make_course({Stage(6000, Record{})}));
  ASSERT_TRUE(boot());
  EXPECT_EQ(headless::error_log(), std::vector<int>(5, 5));
  EXPECT_TRUE(start_game());
  EXPECT_TRUE(harness::run_frames(300));
  EXPECT_EQ(errors_other_than(5), std::vector<int>{});
}

// A base stage whose second end point lies past 32767: missed, the base stage cannot end, and
// once the read position wraps every column is read outside the data and reported.
TEST_F(BadInputTest, BaseStageEndPastSixteenBitsIsNeverMet) {
  Stage base(2750, Record{});
  file_bytes::write(asset("game-data.bin"), course_world::make_course({Stage(1, Record{}), Stage(1, Record{}),
                                                                  Stage(1, Record{}), Stage(1, Record{}),
                                                                  Stage(1, Record{}), base}));
  ASSERT_TRUE(boot());
  ASSERT_GT(2 * static_cast<int>(level_data.size()) - stage_start[5] + 150, 32767);
  ASSERT_TRUE(start_game());
  // Late in the repeated base stage, just before the read position wraps.
  game.stage = 5;
  game.level_pos = static_cast<int16_t>(stage_start[5] + 6 * ((32767 - stage_start[5]) / 6) - 60);
  int frames = 0;
  while (frames < 400 && game.level_pos > 0) {
    ASSERT_TRUE(harness::run_frames(1));
    ++frames;
  }
  EXPECT_LT(game.level_pos, 0) << "the read position wrapped";
  EXPECT_TRUE(harness::run_frames(200));
  EXPECT_NE(game.state, STATE_MISSION_END);
  EXPECT_FALSE(headless::error_log().empty());
  EXPECT_EQ(errors_other_than(5), std::vector<int>{});
}

// ---- The sprite sheet ----

// The generated sprite sheet cut down to its top-left corner.
void write_cropped_sheet(const fs::path& from, const fs::path& to, int width, int height) {
  const std::optional<png_io::Pixels> sheet = png_io::read(from, 3);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(width <= sheet->width && height <= sheet->height);
  png_io::Pixels corner{width, height, 3, {}};
  for (int y = 0; y < height; ++y) {
    const auto row = sheet->bytes.begin() + 3L * y * sheet->width;
    corner.bytes.insert(corner.bytes.end(), row, row + 3 * width);
  }
  ASSERT_TRUE(png_io::write(to, corner));
}

TEST_F(BadInputTest, SpriteSheetTooSmallForTheLayoutStillPlays) {
  // Sprites and swatches are there; the terrain tiles and the font are not.
  write_cropped_sheet(harness::GameFolder::generated_assets() / "sprite-sheet-medium-res-256.png",
                      asset("sprite-sheet-medium-res-256.png"), 200, 130);
  ASSERT_TRUE(boot());
  EXPECT_TRUE(start_game());
  EXPECT_TRUE(harness::run_frames(300));
  EXPECT_EQ(headless::error_log(), std::vector<int>{});
}

TEST_F(BadInputTest, SpriteSheetWithoutSwatchesReportsEachMissingColour) {
  write_cropped_sheet(harness::GameFolder::generated_assets() / "sprite-sheet-medium-res-256.png",
                      asset("sprite-sheet-medium-res-256.png"), 120, 90);
  ASSERT_TRUE(boot());
  EXPECT_EQ(headless::error_log(), std::vector<int>(32, 5)) << "one report for each of the 32 swatches";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(base_colours[i], -1);
  headless::clear_error_log();
  EXPECT_TRUE(start_game());
  EXPECT_EQ(headless::error_log(), std::vector<int>(4, 5)) << "the stage start's scheme: one report a colour";
  EXPECT_TRUE(harness::run_frames(300));
}

// ---- The score file ----

// The ranking as the game writes it.
std::string ranking_file(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (v < 0 ? "" : " ") + std::to_string(v) + " \r\n";
  return text;
}

std::vector<int> ranking() {
  std::vector<int> r;
  for (int i = 0; i < 10; ++i) r.push_back(high_scores[i]);
  return r;
}

const std::vector<int> DEFAULTS = {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000};

// Unreadable score files give the defaults, or what the reader can make of them, without a report.
TEST_F(BadInputTest, UnreadableScoreFilesGiveTheRankingTheReaderCanMake) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, DEFAULTS},
      {"empty", [](const fs::path& p) { file_bytes::write(p, ""); }, DEFAULTS},
      {"garbage", [](const fs::path& p) { file_bytes::write(p, std::string("\x01\xfe??\r\n#@!\r\n\x1a 500 \r\n", 17)); }, DEFAULTS},
      {"a link to /dev/full", [](const fs::path& p) { fs::create_symlink("/dev/full", p); }, DEFAULTS},
      {"out of range in line 4",
       [](const fs::path& p) { file_bytes::write(p, ranking_file({9, 8, 7, 40000, 5, 4, 3, 2, 1, 0})); },
       {10000, 9000, 8000, 7000, 5, 4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path scores = folder_->path() / "scores.txt";
    c.make(scores);
    ASSERT_TRUE(boot());
    EXPECT_EQ(ranking(), c.expected);
    EXPECT_EQ(game.high_score, c.expected[0]);
    EXPECT_EQ(headless::error_log(), std::vector<int>{});
    fs::remove(scores);
  }
}

// A save that cannot be made: the first failure passes silently, each further one is reported;
// Yes goes on to the game over with the new entry in memory, and the file on disk stays whole.
TEST_F(BadInputTest, ScoreFileThatCannotBeWrittenIsReportedAndKeptWhole) {
  const std::string stored = ranking_file({900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
  struct Case {
    const char* name;
    std::function<bool(const fs::path&)> make;
    std::vector<int> reports;
  };
  const Case cases[] = {
      {"read-only", [&](const fs::path& p) { file_bytes::write(p, stored); return lock(p); }, std::vector<int>(10, 52)},
      {"full disk",
       [&](const fs::path& p) {
         // scores.txt leads to a small disk that its old ranking fills: the new one finds no room.
         const fs::path disk = p.parent_path() / "disk";
         disk_.reset();
         fs::create_directory(disk);
         disk_ = std::make_unique<SmallDisk>(disk, "size=4k");
         if (!disk_->mounted()) return false;
         file_bytes::write(disk / "scores.txt", stored);
         fs::create_symlink("disk/scores.txt", p);
         return true;
       },
       std::vector<int>(9, 61)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path scores = folder_->path() / "scores.txt";
    if (!c.make(scores)) GTEST_SKIP() << "cannot make a read-only file or a small disk here";
    ASSERT_TRUE(boot());
    ASSERT_TRUE(play_game_scoring(750));
    EXPECT_EQ(game.state, STATE_GAME_OVER);
    EXPECT_EQ(headless::error_log(), c.reports);
    EXPECT_EQ(game.new_rank, 2);
    EXPECT_EQ(ranking(), (std::vector<int>{900, 800, 750, 700, 600, 500, 400, 300, 200, 100}));
    EXPECT_EQ(file_bytes::read(scores), stored);
    EXPECT_TRUE(harness::run_frames(200)) << "the game goes on to the ranking";
    EXPECT_EQ(game.state, STATE_RANKING);

    unlock_all();
    fs::remove(scores);
    ASSERT_TRUE(c.make(scores));
    ASSERT_TRUE(boot(false));
    EXPECT_FALSE(play_game_scoring(750)) << "No ends the program at the first report";
    EXPECT_EQ(file_bytes::read(scores), stored);
    unlock_all();
    fs::remove(scores);
  }
}

// A folder in the place of scores.txt: the defaults are read, and every line of the save is
// reported; the folder stays.
TEST_F(BadInputTest, ScoreFolderCannotBeSavedOver) {
  const fs::path scores = folder_->path() / "scores.txt";
  fs::create_directory(scores);
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play_game_scoring(5500));
  EXPECT_EQ(headless::error_log(), std::vector<int>(10, 52));
  EXPECT_EQ(game.new_rank, 5);
  EXPECT_TRUE(fs::is_directory(scores));
  EXPECT_TRUE(harness::run_frames(200));
}

}  // namespace
