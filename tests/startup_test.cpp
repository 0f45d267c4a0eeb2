// Start-up: the window size, the state it leaves, the built-in tables, and missing or broken assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/case_names.h"
#include "support/game_harness.h"
#include "support/load_error.h"

namespace fs = std::filesystem;

namespace {

// Each case expects the 448x512 canvas scaled to three quarters of the desktop side that limits
// it. For 1920x1080 the height limits (1080/512 is below 1920/448), so the height is 0.75 × 1080 =
// 810 and the width is 810 × 448/512 = 708.75, which rounds to 709. For the portrait 1080x1920 the
// width limits, so the width is 810 and the height is 810 × 512/448 ≈ 925.7, which rounds to 926.
TEST(WindowSize, ThreeQuartersOfTheLimitingDesktopDimension) {
  struct Case {
    int desktop_w, desktop_h, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 709, 810},
      {1680, 1050, 689, 788},  // the height product is 787.5: to the even neighbour
      {1920, 1040, 682, 780},  // the width product is 682.5: to the even neighbour
      {1280, 720, 472, 540},
      {1366, 768, 504, 576},
      {1080, 1920, 810, 926},  // portrait: the width ratio is the smaller
      {1024, 683, 448, 512},
      {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const ScreenSize size = screen_size_for_desktop(c.desktop_w, c.desktop_h);
    // The desktop size goes into each failure message, because a loop over cases has no per-case
    // name of its own.
    EXPECT_EQ(size.width, c.width) << c.desktop_w << "x" << c.desktop_h;
    EXPECT_EQ(size.height, c.height) << c.desktop_w << "x" << c.desktop_h;
  }
}

TEST(Startup, LeavesTheTitleStateWithEverythingLoaded) {
  harness::GameFolder folder;
  // The runtime is reset here, and the test then calls run_startup rather than boot. boot would
  // reset the runtime again and so undo the desktop size set on the next line.
  headless::reset();
  headless::set_desktop(1920, 1080);
  ASSERT_TRUE(harness::run_startup());
  EXPECT_EQ(headless::window_title(), "Terravex");
  EXPECT_EQ(game.state, STATE_TITLE);
  EXPECT_EQ(game.state_timer, 0);
  EXPECT_EQ(game.fps, 60);
  EXPECT_EQ(game.stage, 0);
  EXPECT_EQ(player.fuel_period, 20);
  EXPECT_EQ(game.new_rank, -1);
  EXPECT_EQ(game.high_score, high_scores[0]);
  EXPECT_EQ(stars.phase, 1);
  // Start-up leaves the canvas, the sprite sheet and the four star layers as negative handles. The
  // checks accept any negative value, not a particular one.
  EXPECT_LT(canvas, 0);
  EXPECT_LT(sprite_sheet, 0);
  for (const int32_t layer : {stars.layer1, stars.layer2, stars.layer3, stars.layer4}) {
    EXPECT_LT(layer, 0);
  }
  // Start-up gives columns 0-28 their images, but column 29 keeps 0.
  for (int i = 0; i <= 28; ++i) EXPECT_LT(columns[i].image, 0) << "column " << i;
  EXPECT_EQ(columns[29].image, 0);
  // The three lists stay empty and the ship untouched until the first stage start.
  EXPECT_EQ(enemy_count + projectile_count + explosion_count, 0);
  EXPECT_EQ(player.state, 0);
  EXPECT_EQ(player.fuel, 0);

  // The first frame is presented at the window size that start-up took from the 1920x1080 desktop,
  // which is the first WindowSize case.
  ASSERT_TRUE(harness::run_frames(1));
  EXPECT_EQ(headless::last_frame().width, 709);
  EXPECT_EQ(headless::last_frame().height, 810);
}

TEST(Startup, BuiltInTablesInTheirOrder) {
  // The shared state is cleared first so that the zeros expected at index 7 come from the reset
  // and not from an earlier test.
  clear_shared_state();
  read_data_tables();
  // Tiles: each listed value doubled.
  const int tile_x_expected[28] = {322, 22,  62,  2,   42,  102, 142, 82,  122, 182,
                                   222, 162, 202, 262, 282, 242, 302, 322, 302, 2,
                                   182, 202, 142, 182, 242, 282, 222, 262};
  for (int i = 0; i <= 27; ++i) {
    EXPECT_EQ(tile_x[i], tile_x_expected[i]) << "tile " << i;
    // Tile 0 and tiles 18-27 sit at y 322, and tiles 1-17 sit at y 302.
    EXPECT_EQ(tile_y[i], i == 0 || i >= 18 ? 322 : 302) << "tile " << i;
  }
  const int schemes[] = {0, 1, 3, 4, 5, 6, 7};
  const int deaths[] = {0, 1, 0, 1, 0, 2, 3};
  for (int i = 0; i <= 6; ++i) {
    EXPECT_EQ(scheme_palette[i], schemes[i]);
    EXPECT_EQ(death_frames[i], deaths[i]);
  }
  EXPECT_EQ(scheme_palette[7], 0);
  EXPECT_EQ(death_frames[7], 0);
  const char* names[] = {"1ST", "2ND", "3RD", "4TH", "5TH", "6TH", "7TH", "8TH", "9TH", "10TH"};
  const int colours[] = {3, 3, 3, 2, 2, 2, 4, 4, 4, 4};
  for (int i = 0; i <= 9; ++i) {
    EXPECT_EQ(rank_names[i], names[i]);
    EXPECT_EQ(rank_colours[i], colours[i]);
  }
  const char* texts[] = {" ...  50 PTS     ", " ...  80 PTS     ", " ... 100 PTS     ",
                         " ... 150 PTS     ", " ... 800 PTS     ", " ... MYSTERY"};
  size_t characters = 0;
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(score_table_texts[i], texts[i]);
    characters += score_table_texts[i].size();
  }
  // The lengths sum to 5 × 17 + 12 = 97, so this check also proves that the padding spaces at the
  // end of the first five texts are kept.
  EXPECT_EQ(characters, 97u);
}

// A picture or a sound that start-up cannot load: the load-error screen, whole, naming the first
// one missing, and the end of the program. Pictures are loaded before the course file, sounds
// after it.
struct MissingAsset {
  // These file names are deleted from the copied asset set.
  std::vector<std::string> left_out;
  // This is the text that the screen's first row must name, in the form load_error::first_row
  // expects.
  std::string named;
  bool course_read;  // start-up reached the course file first
};

// The printed form gives the case its test name through CaseName. For example, {"stars-3.png",
// "stars-4.png"} becomes without_stars_3_png_stars_4_png.
void PrintTo(const MissingAsset& c, std::ostream* os) {
  *os << "without";
  for (const std::string& file : c.left_out) *os << " " << file;
}

class MissingAssetTest : public ::testing::TestWithParam<MissingAsset> {};

TEST_P(MissingAssetTest, ShowsTheLoadErrorScreenAndEndsTheProgram) {
  const MissingAsset& c = GetParam();
  // The folder is made without an assets link, so copy_assets_without can build a real assets
  // folder with files missing.
  harness::GameFolder folder("");
  std::vector<std::string> left_out = c.left_out;
  left_out.push_back("game-data.bin");  // made anew, empty, when start-up reads the course
  folder.copy_assets_without(left_out);
  // When several files are missing, start-up stops at the first one it tries. That is why the
  // stars-3/stars-4 case names stars-3 and the laser/explosion case names laser.
  EXPECT_FALSE(harness::boot());
  // The screen has 25 rows, and rows 3-23 are expected to be blank once trailing spaces are
  // trimmed.
  std::vector<std::string> screen(25, "");
  screen[0] = load_error::first_row(c.named);
  screen[1] = "Please make sure EXE is in same folder as terravex";
  screen[2] = "(Set Run/Output EXE to Source Folder option in the IDE before compiling)";
  screen[24] = "Press any key to continue";
  EXPECT_EQ(load_error::shown_rows(), screen);
  // The course file exists afterwards only if start-up reached the course read. That separates the
  // picture cases, which fail before the read, from the sound cases, which fail after it.
  EXPECT_EQ(fs::exists(folder.path() / "assets" / "game-data.bin"), c.course_read);
}

INSTANTIATE_TEST_SUITE_P(
    PicturesAndSounds, MissingAssetTest,
    ::testing::Values(
        MissingAsset{{"sprite-sheet-medium-res-256.png"}, "./assets/sprite-sheet-medium-res-256.png", false},
        MissingAsset{{"stars-3.png"}, "./assets/stars-3.png", false},
        MissingAsset{{"stars-3.png", "stars-4.png"}, "./assets/stars-3.png", false},
        MissingAsset{{"bomb.ogg"}, "bomb", true},
        MissingAsset{{"laser.ogg", "explosion.ogg"}, "laser", true}),
    CaseName());

// No assets folder is made at all, so the first picture, the sprite sheet, is the first file
// start-up fails on. The course read that would create the folder is never reached.
TEST(Startup, MissingAssetsFolderNamesTheSpriteSheet) {
  harness::GameFolder folder("");
  EXPECT_FALSE(harness::boot());
  EXPECT_TRUE(load_error::screen_names("./assets/sprite-sheet-medium-res-256.png"));
  EXPECT_FALSE(fs::exists(folder.path() / "assets"));
}

TEST(Startup, AnUndecodableImageIsMissingToo) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"stars-1.png"});
  // The file is present but holds text, so it fails when decoded rather than when opened.
  std::ofstream(folder.path() / "assets" / "stars-1.png") << "not a picture";
  EXPECT_FALSE(harness::boot());
  EXPECT_TRUE(load_error::screen_names("./assets/stars-1.png"));
}

TEST(Startup, MissingCourseFileIsCreatedEmpty) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"game-data.bin"});
  harness::boot();  // the stage scan reports the empty course; every report is answered Yes
  const fs::path course = folder.path() / "assets" / "game-data.bin";
  ASSERT_TRUE(fs::is_regular_file(course));
  EXPECT_EQ(fs::file_size(course), 0u);
  EXPECT_TRUE(level_data.empty());
}

TEST(Startup, CourseBytesAreReadUnchanged) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"game-data.bin"});
  std::string bytes(700, '\0');
  // The 700 bytes cover every byte value, including 0 and the 255 that make_course places between
  // stages. The check therefore covers the bytes the course format gives meaning to.
  std::iota(bytes.begin(), bytes.end(), '\0');  // every value 0-255, 255 included
  std::ofstream(folder.path() / "assets" / "game-data.bin", std::ios::binary) << bytes;
  harness::boot();
  EXPECT_EQ(level_data, bytes);
}

TEST(Startup, UnopenableCourseFileIsReportedAndLeavesNoData) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"game-data.bin"});
  // A directory with the course file's name makes the open fail while the path still exists.
  fs::create_directory(folder.path() / "assets" / "game-data.bin");
  // boot answers each error report with Yes, so start-up goes on and logs further errors after the
  // first.
  harness::boot();
  const std::vector<int> errors = headless::error_log();
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[0], 70);
  EXPECT_EQ(errors[1], 52);
  EXPECT_EQ(errors[2], 52);
  EXPECT_TRUE(level_data.empty());
}

TEST(Startup, AnsweringNoToTheCourseFileErrorEndsTheProgram) {
  harness::GameFolder folder("");
  folder.copy_assets_without({"game-data.bin"});
  fs::create_directory(folder.path() / "assets" / "game-data.bin");
  // The runtime is reset by hand and run_startup is called rather than boot, so the No answer set
  // next survives into start-up.
  headless::reset();
  headless::answer_errors(false);
  EXPECT_FALSE(harness::run_startup());
  // A No to the first report ends the program, so exactly one error is logged.
  EXPECT_EQ(headless::error_log(), std::vector<int>{70});
}

}  // namespace
