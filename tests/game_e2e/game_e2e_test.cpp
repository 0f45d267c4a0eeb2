// The real game, end to end: `terravex` in a private Xvfb screen, driven with xdotool and looked at
// with screenshots. What a screen must show is decided by colours in regions: the colour that
// fills a text row is compared with the same row of the same screen drawn by the game on the
// headless runtime, so the checks follow the art without being pixel-exact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "e2e_support.h"
#include "game/game_state/game_state.h"
#include "platform/headless/headless.h"
#include "support/game_harness.h"
#include "support/load_error.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr int DESKTOP_W = 1920, DESKTOP_H = 1080;
constexpr int GAME_W = 709, GAME_H = 810;  // three quarters of the desktop's height limits it
constexpr int CANVAS_W = 448, CANVAS_H = 512;
const std::string TITLE = "Terravex";
const Rgb WHITE{255, 255, 255};
const Rgb LIGHT_GREY{0xAA, 0xAA, 0xAA};

// A rectangle of the game's picture, in field pixels (224 x 256), on the 709 x 810 screen image.
struct Area {
  double x0, y0, x1, y1;
};
int screen_x(double field_x) { return static_cast<int>(2 * field_x * GAME_W / CANVAS_W); }
int screen_y(double field_y) { return static_cast<int>(2 * field_y * GAME_H / CANVAS_H); }
Area text_row(int row) { return {0, 8.0 * row, 224, 8.0 * row + 8}; }
constexpr double PLAYFIELD_TOP = 40;

// The colours of an area of a picture whose top-left corner lies at (left, top).
std::map<int, int> colour_counts(const Picture& p, int left, int top, const Area& a) {
  std::map<int, int> counts;
  for (int y = top + screen_y(a.y0); y < top + screen_y(a.y1); ++y) {
    for (int x = left + screen_x(a.x0); x < left + screen_x(a.x1); ++x) {
      const Rgb c = p.at(x, y);
      ++counts[(c.r << 16) | (c.g << 8) | c.b];
    }
  }
  return counts;
}

// The colour that most pixels of the area show, dark ones (the night sky) left out.
Rgb dominant(const Picture& p, int left, int top, const Area& a) {
  int best = -1, best_count = 0;
  for (const auto& [colour, count] : colour_counts(p, left, top, a)) {
    const int sum = (colour >> 16) + ((colour >> 8) & 255) + (colour & 255);
    if (sum > 300 && count > best_count) best = colour, best_count = count;
  }
  return best < 0 ? Rgb{0, 0, 0} : Rgb{best >> 16, (best >> 8) & 255, best & 255};
}

int count_of(const Picture& p, int left, int top, const Area& a, const Rgb& c) {
  const auto counts = colour_counts(p, left, top, a);
  const auto found = counts.find((c.r << 16) | (c.g << 8) | c.b);
  return found == counts.end() ? 0 : found->second;
}

// Pixels of an area in neutral greys, neither dark nor white.
int count_greys(const Picture& p, int left, int top, const Area& a) {
  int n = 0;
  for (const auto& [colour, count] : colour_counts(p, left, top, a)) {
    const int r = colour >> 16, g = (colour >> 8) & 255, b = colour & 255;
    if (r == g && g == b && r >= 0x40 && r <= 0xC0) n += count;
  }
  return n;
}

// The screens of a game drawn on the headless runtime at the same desktop size.
struct References {
  Picture title, player_one, game_over, ranking;
};

Picture picture_of(const headless::Frame& f) {
  Picture p{f.width, f.height, {}};
  const std::vector<uint8_t> rgba = f.rgba();
  for (size_t i = 0; i < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return p;
}

const References& references() {
  static const References refs = [] {
    References r;
    harness::GameFolder folder;
    headless::reset();
    headless::set_desktop(DESKTOP_W, DESKTOP_H);
    harness::run_startup();
    harness::run_frames(1);
    r.title = picture_of(headless::last_frame());
    headless::hold_keys({32});
    harness::run_frames(1);
    headless::hold_keys({});
    harness::run_frames(2);
    r.player_one = picture_of(headless::last_frame());
    while (game.state != STATE_PLAYING) harness::run_frames(1);
    headless::hold_keys({27});
    harness::run_frames(1);
    headless::hold_keys({});
    r.game_over = picture_of(headless::last_frame());
    while (game.state != STATE_RANKING) harness::run_frames(1);
    harness::run_frames(1);
    r.ranking = picture_of(headless::last_frame());
    return r;
  }();
  return refs;
}

// One run of the real game, from a folder of its own: a copy of the program beside an `assets`
// folder (the generated one, or a copy to break), where it also keeps scores.txt.
class GameE2eTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "terravex-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(TERRAVEX_PATH, dir_ / "terravex");
    assets_ = harness::GameFolder::generated_assets();
  }
  void TearDown() override {
    game_.reset();
    for (const fs::path& p : locked_) std::system(("chattr -i '" + p.string() + "'").c_str());
    fs::remove_all(dir_);
  }

  // Makes `assets` a copy of the generated set, to be changed by the test.
  fs::path own_assets() {
    fs::copy(assets_, dir_ / "assets", fs::copy_options::recursive);
    assets_ = dir_ / "assets";
    return assets_;
  }

  void start(std::map<std::string, std::string> env = {}) {
    if (!fs::exists(dir_ / "assets")) fs::create_directory_symlink(assets_, dir_ / "assets");
    env["DISPLAY"] = screen_.name();
    if (!env.contains("ALSOFT_DRIVERS")) env["ALSOFT_DRIVERS"] = "null";
    game_ = std::make_unique<Child>(std::vector<std::string>{(dir_ / "terravex").string()}, env);
  }

  // Starts the program and waits for its window at the computed size: window_ and where it lies.
  // The window is focused, so that keys from xdotool reach it.
  void open(std::map<std::string, std::string> env = {}) {
    start(std::move(env));
    window_ = windows_.find(TITLE);
    ASSERT_NE(window_, 0u);
    windows_.wait_for_size(window_, GAME_W, GAME_H);
    focus(window_);
    where_ = windows_.geometry(window_);
  }

  // From the title, SPACE down and up: "PLAYER ONE" follows.
  void begin_game() {
    wait(0.5);
    tap("space");
  }

  void focus(unsigned long id) { xdo({"windowfocus", "--sync", std::to_string(id)}); }
  void xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(run(args, screen_.name()), 0);
  }
  // A key held long enough for a 60 Hz loop to see it down and then up.
  void tap(const std::string& key, double seconds = 0.1) {
    xdo({"keydown", key, "sleep", std::to_string(seconds), "keyup", key});
  }
  static void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  Picture shot() { return screenshot(screen_.name()); }

  // The dominant colour of a text row in a screenshot, and in the reference.
  Rgb row_colour(const Picture& p, const Geometry& g, int row) { return dominant(p, g.x, g.y, text_row(row)); }
  static Rgb reference_row(const Picture& p, int row) { return dominant(p, 0, 0, text_row(row)); }

  bool window_exists(unsigned long id) {
    return run({"xdotool", "getwindowname", std::to_string(id)}, screen_.name()) == 0;
  }

  // Answers an error dialog Yes (Return), again if a press came before the dialog took keys.
  void answer_yes(unsigned long dialog) {
    for (int attempt = 0; attempt < 5 && window_exists(dialog); ++attempt) {
      focus(dialog);
      wait(0.3);
      xdo({"key", "Return"});
      for (int i = 0; i < 10 && window_exists(dialog); ++i) wait(0.1);
    }
    EXPECT_FALSE(window_exists(dialog)) << "the dialog took the answer";
  }

  bool lock(const fs::path& p) {
    if (std::system(("chattr +i '" + p.string() + "' 2>/dev/null").c_str()) != 0) return false;
    locked_.push_back(p);
    return true;
  }

  Screen screen_{DESKTOP_W, DESKTOP_H};
  Windows windows_{screen_.name()};
  fs::path dir_;
  fs::path assets_;
  std::unique_ptr<Child> game_;
  unsigned long window_ = 0;
  Geometry where_{};
  std::vector<fs::path> locked_;
};

TEST_F(GameE2eTest, TitleAppearsCentredAtTheComputedSizeAndEscEndsTheProgram) {
  const References& refs = references();
  ASSERT_NO_FATAL_FAILURE(open());
  const Geometry& g = where_;
  EXPECT_EQ(g.width, GAME_W);
  EXPECT_EQ(g.height, GAME_H);
  EXPECT_EQ(g.x, (DESKTOP_W - GAME_W) / 2);
  EXPECT_EQ(g.y, (DESKTOP_H - GAME_H) / 2);
  wait(0.5);
  const Picture p = shot();
  for (int row : {6, 9, 17, 20}) {
    EXPECT_EQ(row_colour(p, g, row), reference_row(refs.title, row)) << "text row " << row;
  }
  EXPECT_EQ(p.at(g.x - 5, g.y + 100), Rgb({0, 0, 0})) << "the desktop beside the window";
  xdo({"key", "Escape"});  // pressed and released at once, before the game looked: still seen
  EXPECT_EQ(game_->exit_code(), 0);
}

TEST_F(GameE2eTest, AGameFromSpaceThroughPlayToTheRanking) {
  const References& refs = references();
  ASSERT_NO_FATAL_FAILURE(open());
  const Geometry& g = where_;
  begin_game();
  wait(0.4);
  EXPECT_EQ(row_colour(shot(), g, 20), reference_row(refs.player_one, 20)) << "\"PLAYER ONE\"";

  wait(2.6);  // "PLAYER ONE" lasts 2.5 seconds, then play
  const Area terrain{0, PLAYFIELD_TOP + 150, 224, PLAYFIELD_TOP + 200};
  const Picture before = shot();
  wait(0.3);
  const Picture later = shot();
  int changed = 0;
  for (int y = g.y + screen_y(terrain.y0); y < g.y + screen_y(terrain.y1); ++y) {
    for (int x = g.x; x < g.x + GAME_W; ++x) changed += before.at(x, y) == later.at(x, y) ? 0 : 1;
  }
  EXPECT_GT(changed, 500) << "the terrain scrolls";

  // The ship is found by its red stripe, near where it was last seen; it starts at (8, 40).
  const auto ship_stripe = [&](const Picture& p, const Area& around) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = g.y + screen_y(around.y0); y < g.y + screen_y(around.y1); ++y) {
      for (int x = g.x + screen_x(around.x0); x < g.x + screen_x(around.x1); ++x) {
        const Rgb c = p.at(x, y);
        if (c.r > 200 && c.g < 60 && c.b < 60) sx += x, sy += y, ++n;
      }
    }
    // Back to field pixels.
    return n == 0 ? Area{-1, -1, -1, -1}
                  : Area{(sx / n - g.x) * CANVAS_W / (2.0 * GAME_W), (sy / n - g.y) * CANVAS_H / (2.0 * GAME_H), 0, 0};
  };
  const auto near = [](const Area& at) { return Area{std::max(0.0, at.x0 - 24), at.y0 - 48, at.x0 + 64, at.y0 + 48}; };
  const Area at = ship_stripe(later, {0, PLAYFIELD_TOP + 30, 64, PLAYFIELD_TOP + 70});
  ASSERT_GE(at.x0, 0) << "the ship is on the screen";

  // A shot flies right from the ship's nose along a narrow white line a little above the stripe; a
  // bomb, grey, arcs down ahead of it. The stars twinkle through white, but none is grey.
  const Area shot_lane{at.x0 + 24, at.y0 - 8, 224, at.y0 - 1};
  const Area bomb_drop{at.x0 + 12, at.y0 + 10, at.x0 + 64, at.y0 + 90};  // below the ship
  const int lane_before = count_of(later, g.x, g.y, shot_lane, WHITE);
  const int drop_before = count_greys(later, g.x, g.y, bomb_drop);
  tap("a");
  EXPECT_GE(count_of(shot(), g.x, g.y, shot_lane, WHITE), lane_before + 4) << "a laser shot leaves the ship";
  tap("z");
  wait(0.6);
  EXPECT_GE(count_greys(shot(), g.x, g.y, bomb_drop), drop_before + 40) << "a bomb leaves the ship";

  // Up and right, away from the ground.
  tap("Up", 0.4);
  const Area higher = ship_stripe(shot(), near(at));
  ASSERT_GE(higher.x0, 0) << "the ship is on the screen";
  EXPECT_LT(higher.y0, at.y0 - 10) << "Up moves the ship up";
  tap("Right", 0.4);
  const Area righter = ship_stripe(shot(), near(higher));
  ASSERT_GE(righter.x0, 0) << "the ship is on the screen";
  EXPECT_GT(righter.x0, higher.x0 + 10) << "Right moves the ship right";

  tap("Escape");
  wait(0.5);
  const Picture over = shot();
  EXPECT_EQ(row_colour(over, g, 22), reference_row(refs.game_over, 22)) << "\"GAME  OVER\"";
  wait(2.0);
  EXPECT_EQ(row_colour(shot(), g, 4), reference_row(refs.ranking, 4)) << "the score ranking";
  tap("Escape");
  EXPECT_EQ(game_->exit_code(), 0) << "ESC on the ranking ends the program";
}

TEST_F(GameE2eTest, ClosingTheWindowEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(open());
  wait(0.3);
  windows_.close(window_);
  EXPECT_EQ(game_->exit_code(), 0);
}

TEST_F(GameE2eTest, TheStartGameSoundReachesTheWaveFile) {
  const fs::path wav = dir_ / "out.wav";
  std::ofstream(dir_ / "alsoft.conf") << "[general]\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                                         "[wave]\nfile = " << wav.string() << "\n";
  ASSERT_NO_FATAL_FAILURE(open({{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", (dir_ / "alsoft.conf").string()}}));
  begin_game();
  wait(1.5);  // within "PLAYER ONE": the engine has not started yet
  windows_.close(window_);
  ASSERT_EQ(game_->exit_code(), 0);
  const std::vector<double> levels = loudness(wav.string(), 50);
  size_t first_loud = levels.size();
  for (size_t i = 0; i < levels.size() && first_loud == levels.size(); ++i) {
    if (levels[i] > 0.02) first_loud = i;
  }
  ASSERT_LT(first_loud, levels.size()) << "\"start-game\" is heard";
  EXPECT_GE(first_loud, 10u) << "the title is silent until SPACE";
}

// A picture or a sound that the real game cannot load: the text screen, in a window of its size,
// names it, and a key ends the program.
struct MissingFile {
  std::string case_name;
  std::string file;   // in the assets folder
  std::string named;  // on the first row of the text screen
};

class LoadErrorTest : public GameE2eTest, public testing::WithParamInterface<MissingFile> {};

TEST_P(LoadErrorTest, ShowsTheTextScreenAndEndsAfterAKey) {
  const std::string& file = GetParam().file;
  const std::string& named = GetParam().named;
  fs::remove(own_assets() / file);
  start();
  const unsigned long id = windows_.find(TITLE);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(windows_.wait_for_size(id, 640, 400)) << "the 80 x 25 text screen";
  focus(id);
  wait(0.3);
  const Geometry g = windows_.geometry(id);
  const Picture p = shot();
  // The right end of the first text row's light grey: rows are 16 pixels high, characters 8 wide.
  int right = -1;
  for (int y = g.y; y < g.y + 16; ++y) {
    for (int x = g.x; x < g.x + 640; ++x) right = p.at(x, y) == LIGHT_GREY ? std::max(right, x - g.x) : right;
  }
  const int characters = static_cast<int>(load_error::first_row(named).size());
  EXPECT_GE(right, 8 * (characters - 1)) << "row 1 names " << named;
  EXPECT_LT(right, 8 * characters) << "row 1 names " << named;
  EXPECT_EQ(game_->exit_code(std::chrono::milliseconds(300)), std::nullopt) << "waits for a key";
  tap("Return");
  EXPECT_EQ(game_->exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MissingFiles, LoadErrorTest,
    testing::Values(MissingFile{"SpriteSheet", "sprite-sheet-medium-res-256.png", "./assets/sprite-sheet-medium-res-256.png"},
                    MissingFile{"StarLayer", "stars-3.png", "./assets/stars-3.png"},
                    MissingFile{"Sound", "bomb.ogg", "bomb"}),
    [](const testing::TestParamInfo<MissingFile>& info) { return info.param.case_name; });

// A read-only scores.txt: the game's end cannot save the new entry, and each line's failure is
// asked about in the error dialog; Yes goes on, and the file keeps what it held.
TEST_F(GameE2eTest, ReadOnlyScoreFileIsReportedThroughTheDialog) {
  std::string stored;
  for (int i = 0; i < 10; ++i) stored += "-5 \r\n";
  std::ofstream(dir_ / "scores.txt", std::ios::binary) << stored;
  if (!lock(dir_ / "scores.txt")) GTEST_SKIP() << "cannot make a file read-only here";
  const References& refs = references();
  ASSERT_NO_FATAL_FAILURE(open());
  begin_game();
  wait(3.0);
  tap("Escape");  // a score of 0 beats every entry of -5
  for (int report = 1; report <= 10; ++report) {
    const unsigned long dialog = windows_.find("Unhandled Error #52 - terravex");
    ASSERT_NE(dialog, 0u) << "report " << report << " of 10";
    answer_yes(dialog);
  }
  wait(2.5);
  EXPECT_EQ(row_colour(shot(), where_, 4), reference_row(refs.ranking, 4)) << "the game goes on to the ranking";
  std::ifstream kept(dir_ / "scores.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), stored);
  focus(window_);
  tap("Escape");
  EXPECT_EQ(game_->exit_code(), 0);
}

}  // namespace
