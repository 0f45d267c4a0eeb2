// The headless runtime: frames handed over, the text screen, sounds, the end of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"
#include "support/game_harness.h"

namespace {

// Each test starts and ends with the runtime reset, so handles, logs, sounds and text rows never
// carry over from one test to the next.
class HeadlessTest : public FreshRuntime {
 protected:

  // Rows are counted from 1 as on the text screen, so row(1) reads element 0 of the rows the
  // headless runtime returns.
  static std::string row(int n) { return headless::text_screen_rows()[n - 1]; }
  // Pads text with spaces to the 80 columns every row is compared at; the text must be at most 80
  // characters long.
  static std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
};

// Until the caller sets them, the desktop is 1024 x 683. timer() then gives back the time of day
// exactly as it was set, in the same units.
TEST_F(HeadlessTest, CallerSetsDesktopAndTimeOfDay) {
  EXPECT_EQ(desktop_width(), 1024);
  EXPECT_EQ(desktop_height(), 683);
  headless::set_desktop(1920, 1080);
  headless::set_time_of_day(3600);
  EXPECT_EQ(desktop_width(), 1920);
  EXPECT_EQ(desktop_height(), 1080);
  EXPECT_EQ(timer(), 3600.0f);
}

// The frames are checked as they stood at each call. Changing palette entry 2 and pixel 0 after
// the first display leaves seen[0] with indices 1, 2 and the default colours.
TEST_F(HeadlessTest, EveryDisplayKeepsTheScreenAsItStandsAtTheCall) {
  const int32_t screen = new_image(2, 1, 256);
  set_screen(screen);
  std::vector<headless::Frame> seen;
  headless::on_display([&](const headless::Frame& f) { seen.push_back(f); });
  // Handle 0 names the current screen, here the 2 x 1 image just set.
  rt::image_of(0)->pixels = {1, 2};
  display();
  set_palette_color(2, 0xFF010203, 0);
  rt::image_of(0)->pixels[0] = 2;
  display();
  EXPECT_EQ(headless::frames_displayed(), 2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].indices, (std::vector<uint8_t>{1, 2}));
  // Default entries 1 and 2 widen to (0, 0, 170) and (0, 170, 0), each with alpha 255.
  EXPECT_EQ(seen[0].rgba(), (std::vector<uint8_t>{0, 0, 170, 255, 0, 170, 0, 255}));
  EXPECT_EQ(seen[1].palette[2], 0xFF010203u);
  EXPECT_EQ(seen[1].rgba(), (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255}));
  EXPECT_EQ(headless::last_frame().width, 2);
  EXPECT_EQ(headless::last_frame().indices, (std::vector<uint8_t>{2, 2}));
}

TEST_F(HeadlessTest, LoadErrorScreenEndsWithThePromptOnTheLastRow) {
  set_screen(0);
  EXPECT_TRUE(headless::text_screen_shown());
  // true ends the line. false leaves the cursor after the text, so "second" and " row" join on row
  // 2.
  print_string("Unable to load ./assets/stars-3.png", true);
  print_string("second", false);
  print_string(" row", true);
  // The catch's checks run only if end_program throws ProgramEnded; the row checks below run
  // either way.
  try {
    end_program();
  } catch (const headless::ProgramEnded& end) {
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.how, "end_program");
  }
  EXPECT_EQ(row(1), padded("Unable to load ./assets/stars-3.png"));
  EXPECT_EQ(row(2), padded("second row"));
  EXPECT_EQ(row(3), padded(""));
  // The prompt lands on row 25, the last, even though printing stopped at row 3.
  EXPECT_EQ(row(25), padded("Press any key to continue"));
}

// Column trace: 70 + 10 ends at 80, so it fits. "c" would start at 81 and takes row 2. The 80 d's
// from column 2 would reach 81, so they take row 3.
TEST_F(HeadlessTest, MakeFitStartsANewRowForTextThatWouldPassColumn80) {
  set_screen(0);
  print_make_fit(std::string(70, 'a'));
  print_make_fit(std::string(10, 'b'));  // ends exactly at column 80: fits
  print_make_fit("c");                   // at column 81: a new row
  print_make_fit(std::string(80, 'd'));  // would pass column 80 from column 2: a new row
  print_make_fit(std::string(85, 'e'));  // from column 1 it cannot fit anyway: it wraps
  EXPECT_EQ(row(1), std::string(70, 'a') + std::string(10, 'b'));
  EXPECT_EQ(row(2), padded("c"));
  EXPECT_EQ(row(3), std::string(80, 'd'));
  // From column 1 the 85 e's wrap: 80 fill row 4 and 5 go on row 5.
  EXPECT_EQ(row(4), std::string(80, 'e'));
  EXPECT_EQ(row(5), padded("eeeee"));
}

TEST_F(HeadlessTest, PrintStringAlsoStartsANewRowForTextThatWouldNotFit) {
  set_screen(0);
  print_string(std::string(75, 'a'), false);
  // 75 + 6 reaches column 81, so the text moves to row 2 before the line ends. "h" then starts row
  // 3.
  print_string("bcdefg", true);  // would pass column 80 from column 76: a new row, then the line ends
  print_string("h", false);
  EXPECT_EQ(row(1), padded(std::string(75, 'a')));
  EXPECT_EQ(row(2), padded("bcdefg"));
  EXPECT_EQ(row(3), padded("h"));
}

// Handle 0 stands for the text screen. An unknown handle raises error 5 and keeps the current
// screen.
TEST_F(HeadlessTest, SwitchingBackToAnImageHidesTheTextScreen) {
  set_screen(0);
  EXPECT_EQ(rt::screen_image_handle(), 0);
  const int32_t screen = new_image(4, 4, 256);
  set_screen(screen);
  EXPECT_FALSE(headless::text_screen_shown());
  EXPECT_EQ(rt::screen_image_handle(), screen);
  set_screen(-77);  // no such image
  EXPECT_EQ(headless::error_log(), (std::vector<int>{5}));
  EXPECT_EQ(rt::screen_image_handle(), screen);
}

// Quitting closes file 1, so number 1 is free again and the file exists. The file uses a fixed
// name in the shared temporary folder and is removed by hand.
TEST_F(HeadlessTest, QuitEndsAtOnceWithCode0AndClosesFiles) {
  const std::string name = (std::filesystem::temp_directory_path() / "terravex-quit-test.txt").string();
  open_file_output(name, 1);
  print_to_file(1, " 1");
  try {
    quit_program();
  } catch (const headless::ProgramEnded& end) {
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.how, "quit");
  }
  EXPECT_EQ(free_file_number(), 1);
  EXPECT_TRUE(file_exists(name));
  std::filesystem::remove(name);
}

TEST_F(HeadlessTest, WindowSettingsAreKept) {
  title("Terravex");
  screen_move_centre();
  allow_fullscreen(true, true);
  EXPECT_EQ(headless::window_title(), "Terravex");
  EXPECT_TRUE(headless::window_centred());
  EXPECT_TRUE(headless::fullscreen_allowed());
}

// A file that cannot be decoded and a file that does not exist both give handle 0, and neither
// raises an error.
TEST_F(HeadlessTest, SoundOpenGivesZeroForWhatItCannotDecode) {
  const auto dir = std::filesystem::temp_directory_path();
  std::ofstream(dir / "terravex-not-a-sound.ogg") << "not a sound";
  EXPECT_EQ(sound_open((dir / "terravex-not-a-sound.ogg").string()), 0);
  EXPECT_EQ(sound_open((dir / "terravex-no-such-sound.ogg").string()), 0);
  std::filesystem::remove(dir / "terravex-not-a-sound.ogg");
  EXPECT_TRUE(headless::error_log().empty());
}

// Two opens of one file give distinct positive handles. The log keeps play, loop and stop in call
// order, so entry 1 is the loop of b. With audio turned off, an open gives 0.
TEST_F(HeadlessTest, SoundsDecodeGiveHandlesAndTheirOperationsAreLogged) {
  const auto sound = harness::GameFolder::generated_assets() / "laser.ogg";
  if (!std::filesystem::exists(sound)) GTEST_SKIP() << "no generated sound at " << sound;
  const int32_t a = sound_open(sound.string()), b = sound_open(sound.string());
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(headless::sound_path(a), sound.string());
  sound_play(a);
  sound_loop(b);
  sound_stop(a);
  ASSERT_EQ(headless::sound_log().size(), 3u);
  EXPECT_EQ(headless::sound_log()[1].op, "loop");
  EXPECT_EQ(headless::sound_log()[1].handle, b);
  headless::set_audio_available(false);
  EXPECT_EQ(sound_open(sound.string()), 0);
  headless::clear_sound_log();
  EXPECT_TRUE(headless::sound_log().empty());
}

}  // namespace
