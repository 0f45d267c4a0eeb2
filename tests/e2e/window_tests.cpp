// End-to-end tests of the real runtime: the probe program in a private Xvfb screen, looked at with
// screenshots, driven with xdotool, its sound written by OpenAL's wave driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "e2e_support.h"
#include "support/case_names.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr int DESKTOP_W = 1920;
constexpr int DESKTOP_H = 1080;
// The game's window at this desktop size: three quarters of the height limits it.
constexpr int GAME_W = 709;
constexpr int GAME_H = 810;

const Rgb BLACK{0, 0, 0};
const Rgb BLUE{0, 0, 0xAA};
const Rgb RED{0xAA, 0, 0};
const Rgb GREEN{0, 0xAA, 0};
const Rgb SKY{0x20, 0xC0, 0xF0};
const Rgb AMBER{0xF0, 0xC0, 0x20};
const Rgb LIGHT_GREY{0xAA, 0xAA, 0xAA};

// One probe run in a fresh X screen of the desktop's size.
class Probe : public ::testing::Test {
 protected:
  void start(const std::string& scenario, std::map<std::string, std::string> env = {},
             const std::string& error_file = "") {
    env["DISPLAY"] = screen_.name();
    env["TVX_PROBE"] = scenario;
    if (!env.contains("ALSOFT_DRIVERS")) env["ALSOFT_DRIVERS"] = "null";
    child_ = std::make_unique<Child>(std::vector<std::string>{PROBE_PATH}, env, error_file);
  }

  // The probe's window, focused so that keys from xdotool reach it.
  unsigned long window(const std::string& title) {
    const unsigned long id = windows_.find(title);
    if (id != 0) xdo({"windowfocus", "--sync", std::to_string(id)});
    return id;
  }

  // Answers the dialog of that title with a key, pressing again until it has closed: a dialog
  // only takes keys once it is drawn, which a loaded machine may delay.
  bool answer_dialog(const std::string& title, const std::string& key) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const unsigned long id = windows_.find(title);
      if (id == 0) return attempt > 0;
      std::this_thread::sleep_for(milliseconds(300));
      // A dialog is named before it is shown, and cannot take the focus until then.
      if (run({"xdotool", "windowfocus", "--sync", std::to_string(id)}, screen_.name()) != 0) continue;
      xdo({"key", key});
      std::this_thread::sleep_for(milliseconds(200));
      if (windows_.find(title, milliseconds(0)) == 0) return true;
    }
    return false;
  }

  // The probe's window once it has taken this size and settled, and where its client area lies.
  std::pair<unsigned long, Geometry> settled_window(const std::string& title, int width, int height) {
    const unsigned long id = window(title);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(windows_.wait_for_size(id, width, height));
    std::this_thread::sleep_for(milliseconds(300));
    return {id, windows_.geometry(id)};
  }

  // Runs xdotool with these arguments (keys go to the focused window through XTEST).
  void xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(run(args, screen_.name()), 0);
  }

  // A key pressed long enough for a 60 Hz loop to see it held.
  void tap(const std::string& key) { xdo({"keydown", key, "sleep", "0.1", "keyup", key}); }

  // The next lines of the probe are exactly these.
  void expect_lines(const std::vector<std::string>& expected) {
    for (const std::string& want : expected) {
      const auto got = child_->line();
      ASSERT_TRUE(got.has_value()) << "waiting for '" << want << "'";
      EXPECT_EQ(*got, want);
    }
  }

  Picture shot() { return screenshot(screen_.name()); }

  Screen screen_{DESKTOP_W, DESKTOP_H};
  Windows windows_{screen_.name()};
  std::unique_ptr<Child> child_;
};

// The colour at the middle of each quarter of a picture placed at (x, y) with size (w, h).
void expect_quarters(const Picture& picture, int x, int y, int w, int h, const Rgb& last) {
  EXPECT_EQ(picture.at(x + w / 4, y + h / 4), BLUE);
  EXPECT_EQ(picture.at(x + 3 * w / 4, y + h / 4), RED);
  EXPECT_EQ(picture.at(x + w / 4, y + 3 * h / 4), GREEN);
  EXPECT_EQ(picture.at(x + 3 * w / 4, y + 3 * h / 4), last);
}

TEST_F(Probe, WindowShowsTheScreenImageCentredAtItsSizeAndPaletteChangesWaitForTheNextFrame) {
  start("frame");
  ASSERT_TRUE(child_->wait_for("drawn 709 810"));
  const auto [id, g] = settled_window("probe frame", GAME_W, GAME_H);
  EXPECT_EQ(g.x, (DESKTOP_W - GAME_W) / 2);
  EXPECT_EQ(g.y, (DESKTOP_H - GAME_H) / 2);
  EXPECT_EQ(windows_.icon_sizes(id), (std::vector<int>{128, 32}));
  EXPECT_EQ(windows_.class_of(id), std::make_pair(std::string("terravex"), std::string("Terravex")));

  // Before the first frame is handed over, the window shows the screen image by itself.
  Picture picture = shot();
  expect_quarters(picture, g.x, g.y, GAME_W, GAME_H, SKY);
  EXPECT_EQ(picture.at(g.x, g.y), BLUE);
  EXPECT_EQ(picture.at(g.x + GAME_W - 1, g.y + GAME_H - 1), SKY);
  EXPECT_EQ(picture.at(g.x - 1, g.y), BLACK);

  child_->send("start");
  ASSERT_TRUE(child_->wait_for("ok start"));
  child_->send("recolour");
  ASSERT_TRUE(child_->wait_for("ok recolour"));
  std::this_thread::sleep_for(milliseconds(200));
  expect_quarters(shot(), g.x, g.y, GAME_W, GAME_H, SKY);  // no frame handed over since
  child_->send("show");
  ASSERT_TRUE(child_->wait_for("ok show"));
  std::this_thread::sleep_for(milliseconds(200));
  expect_quarters(shot(), g.x, g.y, GAME_W, GAME_H, AMBER);

  windows_.close(id);
  EXPECT_EQ(child_->exit_code(), 0);
}

TEST_F(Probe, CentringFollowsTheScreenSetLastWithTruncatedHalves) {
  start("resize");
  ASSERT_TRUE(child_->wait_for("ready"));
  const Geometry g = settled_window("probe resize", 401, 301).second;
  EXPECT_EQ(g.x, 759);  // (1920 - 401) / 2
  EXPECT_EQ(g.y, 389);  // (1080 - 301) / 2
}

TEST_F(Probe, AltEnterTogglesAspectKeepingFullScreenWithBlackBars) {
  start("frame");
  ASSERT_TRUE(child_->wait_for("drawn 709 810"));
  child_->send("start");
  const unsigned long id = window("probe frame");
  ASSERT_TRUE(windows_.wait_for_size(id, GAME_W, GAME_H));

  xdo({"key", "alt+Return"});
  ASSERT_TRUE(windows_.wait_for_size(id, DESKTOP_W, DESKTOP_H));
  std::this_thread::sleep_for(milliseconds(300));
  // 709 x 810 grows to 945 x 1080, centred between bars 487 pixels wide.
  const Picture full = shot();
  expect_quarters(full, 487, 0, 945, 1080, SKY);
  EXPECT_EQ(full.at(480, 540), BLACK);
  EXPECT_EQ(full.at(1440, 540), BLACK);

  xdo({"key", "alt+Return"});
  ASSERT_TRUE(windows_.wait_for_size(id, GAME_W, GAME_H));
  std::this_thread::sleep_for(milliseconds(300));
  const Geometry g = windows_.geometry(id);
  EXPECT_EQ(g.x, (DESKTOP_W - GAME_W) / 2);
  expect_quarters(shot(), g.x, g.y, GAME_W, GAME_H, SKY);
}

// The pixels where two screenshots differ, and the first of them, for a readable failure.
std::string differences(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  size_t count = 0, first = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    if (std::equal(&a.rgb[i], &a.rgb[i + 3], &b.rgb[i]) || count++ > 0) continue;
    first = i / 3;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels, the first at (" + std::to_string(first % a.width) + ", " +
         std::to_string(first / a.width) + ")";
}

class Changes : public Probe {
 protected:
  // Plays frames with small changes, a palette change and full screen there and back, and at four
  // points compares the window with a full redraw of the same frame (after an expose); returns
  // the screenshots of those points.
  std::vector<Picture> play(std::map<std::string, std::string> env) {
    start("changes", std::move(env));
    EXPECT_TRUE(child_->wait_for("ready"));
    const unsigned long id = window("probe changes");
    EXPECT_TRUE(windows_.wait_for_size(id, GAME_W, GAME_H));
    std::vector<Picture> seen;
    const auto hand_over = [&](const std::string& command, int times) {
      for (int i = 0; i < times; ++i) {
        child_->send(command);
        EXPECT_TRUE(child_->wait_for("ok " + command));
        std::this_thread::sleep_for(milliseconds(20));  // a frame's time, so each is drawn
      }
    };
    const auto compare_with_full_redraw = [&](const std::string& where) {
      std::this_thread::sleep_for(milliseconds(300));
      seen.push_back(shot());
      windows_.expose_all();
      std::this_thread::sleep_for(milliseconds(300));
      EXPECT_EQ(differences(seen.back(), shot()), "") << where;
    };
    hand_over("step", 7);
    hand_over("same", 2);
    compare_with_full_redraw("in the window");
    hand_over("palette", 1);
    hand_over("step", 4);
    compare_with_full_redraw("after a palette change");
    xdo({"key", "alt+Return"});
    EXPECT_TRUE(windows_.wait_for_size(id, DESKTOP_W, DESKTOP_H));
    hand_over("step", 7);
    compare_with_full_redraw("in full screen, smoothed");
    xdo({"key", "alt+Return"});
    EXPECT_TRUE(windows_.wait_for_size(id, GAME_W, GAME_H));
    hand_over("step", 7);
    compare_with_full_redraw("back in the window");
    windows_.close(id);
    EXPECT_EQ(child_->exit_code(), 0);
    return seen;
  }
};

// Every way of showing frames gives the same pictures, each equal to a full redraw of its frame:
// the changed bands drawn through the palette shader and copied (the default here), from RGBA
// uploads (drivers without shaders), and the whole window drawn and swapped (drivers that cannot
// copy a band).
TEST_F(Changes, EveryWayOfShowingFramesGivesTheSamePicturesAsAFullRedraw) {
  const std::vector<Picture> bands = play({});
  for (const auto& way : {std::pair<std::string, std::string>{"TVX_NO_SHADERS", "1"}, {"TVX_NO_COPY_BAND", "1"}}) {
    const std::vector<Picture> other = play({way});
    ASSERT_EQ(bands.size(), other.size());
    for (size_t i = 0; i < bands.size(); ++i) EXPECT_EQ(differences(bands[i], other[i]), "") << way.first << ", point " << i;
  }
}

TEST_F(Probe, KeysReachKeyDownUnderTheirCodesAndReleasesFollowThePhysicalKey) {
  start("keys");
  // The program runs in its own folder, wherever it was started from.
  expect_lines({"folder " + fs::canonical(PROBE_PATH).parent_path().string(), "ready"});
  ASSERT_NE(window("probe keys"), 0u);

  const std::vector<std::pair<std::string, int>> keys = {
      {"a", 97}, {"z", 122}, {"Escape", 27}, {"space", 32}, {"shift+a", 65}, {"shift+z", 90}, {"Up", 18432},
      {"Left", 19200}, {"Right", 19712}, {"Down", 20480}, {"KP_Up", 18432}, {"KP_Left", 19200},
      {"KP_Right", 19712}, {"KP_Down", 20480}};
  for (const auto& [key, code] : keys) {
    tap(key);
    expect_lines({"down " + std::to_string(code), "up " + std::to_string(code)});
  }

  // Shift let go before the letter: the release still clears the capital the press set.
  xdo({"keydown", "shift", "keydown", "a", "sleep", "0.1", "keyup", "shift", "sleep", "0.1", "keyup", "a"});
  expect_lines({"down 65", "up 65"});
  // Shift pressed while the letter is held: its release clears the small letter.
  xdo({"keydown", "a", "sleep", "0.1", "keydown", "shift", "sleep", "0.1", "keyup", "a", "keyup", "shift"});
  expect_lines({"down 97", "up 97"});
  // Caps Lock on: the letter is held as its capital.
  xdo({"key", "Caps_Lock"});
  tap("a");
  xdo({"key", "Caps_Lock"});
  expect_lines({"down 65", "up 65"});

  // A key held past the auto-repeat delay is one press and one release.
  xdo({"keydown", "z", "sleep", "1.2", "keyup", "z"});
  tap("space");
  expect_lines({"down 122", "up 122", "down 32", "up 32"});

  // A key pressed and released at once, before the game looked, is still seen held for a frame.
  for (const auto& [key, code] : {std::pair<std::string, int>{"Escape", 27}, {"space", 32}, {"a", 97}, {"Up", 18432}}) {
    xdo({"key", key});
    expect_lines({"down " + std::to_string(code), "up " + std::to_string(code)});
  }

  // Pause holds the game until the next key, which is swallowed.
  xdo({"key", "Pause"});
  tap("a");
  tap("z");
  expect_lines({"down 122", "up 122"});
}

class EndingKey : public Probe, public ::testing::WithParamInterface<std::string> {};

TEST_P(EndingKey, EndsTheProgramWithExitCodeZero) {
  start("keys");
  ASSERT_TRUE(child_->wait_for("ready"));
  const unsigned long id = window("probe keys");
  ASSERT_NE(id, 0u);
  if (GetParam() == "close") {
    windows_.close(id);
  } else {
    xdo({"key", GetParam()});
  }
  EXPECT_EQ(child_->exit_code(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowClosedAltF4CtrlBreak, EndingKey, ::testing::Values("close", "alt+F4", "ctrl+Pause"),
                         CaseName());

// The light grey pixels in each of the 25 text rows of a 640 x 400 text screen at (x, y).
std::vector<int> lit_per_row(const Picture& picture, int x, int y, int max_column) {
  std::vector<int> lit(25);
  for (int row = 0; row < 25; ++row) {
    for (int py = y + row * 16; py < y + row * 16 + 16; ++py) {
      for (int px = x; px < x + max_column * 8; ++px) lit[row] += picture.at(px, py) == LIGHT_GREY;
    }
  }
  return lit;
}

TEST_F(Probe, TextScreenShowsItsRowsAndEndProgramWaitsForARealKey) {
  start("text");
  ASSERT_TRUE(child_->wait_for("ready"));
  const Geometry g = settled_window("probe text", 640, 400).second;
  const Picture picture = shot();
  const std::vector<int> all = lit_per_row(picture, g.x, g.y, 80);
  const std::vector<int> first_columns = lit_per_row(picture, g.x, g.y, 35);
  EXPECT_GT(all[0], 100);                   // "Unable to load ./assets/stars-3.png", 35 characters
  EXPECT_EQ(first_columns[0], all[0]);      // and nothing beyond them
  EXPECT_GT(all[1], 20);                    // "Second row"
  for (int row = 2; row < 24; ++row) EXPECT_EQ(all[row], 0) << "row " << row + 1;
  EXPECT_GT(all[24], 60);                   // "Press any key to continue"
  EXPECT_EQ(picture.at(g.x + 639, g.y + 399), BLACK);

  // Modifiers and lock keys alone do not end the wait; a letter does.
  xdo({"key", "shift", "key", "ctrl", "key", "Caps_Lock", "key", "Caps_Lock"});
  EXPECT_FALSE(child_->exit_code(milliseconds(500)).has_value());
  tap("x");
  EXPECT_EQ(child_->exit_code(), 0);
}

TEST_F(Probe, PauseIsAKeyThatEndsTheWaitLikeAnyOther) {
  start("text");
  ASSERT_TRUE(child_->wait_for("ready"));
  ASSERT_NE(window("probe text"), 0u);
  xdo({"key", "Pause"});
  EXPECT_EQ(child_->exit_code(), 0);
}

TEST_F(Probe, ClosingTheWindowEndsTheWaitForAKeyAtOnce) {
  start("text");
  ASSERT_TRUE(child_->wait_for("ready"));
  const unsigned long id = window("probe text");
  ASSERT_NE(id, 0u);
  windows_.close(id);
  EXPECT_EQ(child_->exit_code(milliseconds(1000)), 0);
}

// A scratch folder for one test's files.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("tvx-e2e-" + std::to_string(getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs of equal loudness (loud or silent) in slices, as (loud, slice count) pairs.
std::vector<std::pair<bool, int>> runs(const std::vector<double>& levels) {
  constexpr double LOUD = 0.05;
  std::vector<std::pair<bool, int>> result;
  for (double level : levels) {
    const bool loud = level > LOUD;
    if (result.empty() || result.back().first != loud) result.push_back({loud, 0});
    ++result.back().second;
  }
  return result;
}

TEST_F(Probe, SoundsPlayOnceLoopAndStopAsTheWaveOutputShows) {
  Scratch scratch;
  const fs::path tone = scratch.dir / "tone.ogg";
  const fs::path wav = scratch.dir / "out.wav";
  write_tone(tone, 0.4, 440, 0.5);
  std::ofstream(scratch.dir / "alsoft.conf") << "[general]\nsample-type = int16\nchannels = stereo\n"
                                                "frequency = 44100\n[wave]\nfile = " << wav.string() << "\n";
  start("sound", {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", (scratch.dir / "alsoft.conf").string()},
                  {"TVX_TONE", tone.string()}});
  expect_lines({"missing 0", "garbage 0", "tone 1"});
  ASSERT_EQ(child_->exit_code(milliseconds(15000)), 0);

  // Slices of 50 ms: silence, the tone once (0.4 s), silence, the loop until play ends it with its
  // current pass (1.2 s: the third pass ends 0.1 s after the play), silence, the loop until
  // stopped (1.0 s), silence.
  const auto pattern = runs(loudness(wav.string(), 50));
  ASSERT_GE(pattern.size(), 7u);
  EXPECT_FALSE(pattern[0].first);
  const int expected_loud[] = {8, 24, 20};      // in slices
  const int expected_silent[] = {12, 16};       // between them
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pattern[1 + 2 * i].first);
    EXPECT_NEAR(pattern[1 + 2 * i].second, expected_loud[i], 2) << "loud run " << i;
  }
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(pattern[2 + 2 * i].second, expected_silent[i], 2) << "silent run " << i;
  EXPECT_FALSE(pattern[6].first);
  EXPECT_EQ(pattern.size(), 7u);  // nothing sounds after the stop
}

// Without an audio output every sound open gives 0, and standard error says why and how to play
// without sound.
TEST_F(Probe, WithoutAudioOutputEverySoundOpenGivesZero) {
  Scratch scratch;
  const fs::path tone = scratch.dir / "tone.ogg";
  const fs::path errors = scratch.dir / "errors.txt";
  write_tone(tone, 0.1, 440, 0.5);
  start("sound", {{"ALSOFT_DRIVERS", "no-such-driver"}, {"TVX_TONE", tone.string()}}, errors.string());
  expect_lines({"missing 0", "garbage 0", "tone 0"});
  EXPECT_EQ(child_->exit_code(), 0);
  EXPECT_NE(read_text(errors).find("terravex: no audio output could be opened; to play without sound, start the "
                                   "game with ALSOFT_DRIVERS=null in its environment\n"),
            std::string::npos)
      << read_text(errors);
}

// A window that cannot open ends the program with exit code 1 and one line that says what failed.
TEST(StartUp, AFailureToOpenTheWindowSaysWhatFailed) {
  Scratch scratch;
  const fs::path errors = scratch.dir / "errors.txt";
  const auto failure = [&](const std::string& display) {
    Child child({PROBE_PATH}, {{"DISPLAY", display}, {"TVX_PROBE", "frame"}, {"ALSOFT_DRIVERS", "null"}},
                errors.string());
    EXPECT_EQ(child.exit_code(), 1) << display;
    return read_text(errors);
  };
  int unused = 299;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused))) --unused;
  const std::string nowhere = ":" + std::to_string(unused);
  EXPECT_EQ(failure(nowhere), "terravex: cannot open the X display \"" + nowhere + "\"\n");
  const Screen without_gl(640, 480, {"-extension", "GLX"});
  EXPECT_EQ(failure(without_gl.name()).rfind("terravex: cannot make the window and its OpenGL context: ", 0), 0u)
      << read_text(errors);
}

// A mono sound plays at its file's own level on every channel: the output's layout (OpenAL's
// wave driver, set up as stereo or mono) and how many channels it has.
class SoundLevel : public Probe, public ::testing::WithParamInterface<std::pair<std::string, size_t>> {};

TEST_P(SoundLevel, EveryOutputChannelPeaksAtTheFilesOwnLevel) {
  const auto& [layout, channels] = GetParam();
  constexpr double PEAK = 0.25;
  Scratch scratch;
  const fs::path tone = scratch.dir / "tone.ogg";
  const fs::path wav = scratch.dir / "out.wav";
  write_tone(tone, 0.4, 440, PEAK);
  std::ofstream(scratch.dir / "alsoft.conf") << "[general]\nsample-type = int16\nchannels = " << layout
                                             << "\nfrequency = 44100\n[wave]\nfile = " << wav.string() << "\n";
  start("level", {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", (scratch.dir / "alsoft.conf").string()},
                  {"TVX_TONE", tone.string()}});
  expect_lines({"tone 1"});
  ASSERT_EQ(child_->exit_code(), 0);

  const std::vector<double> peaks = channel_peaks(wav.string());
  ASSERT_EQ(peaks.size(), channels);
  for (size_t c = 0; c < channels; ++c) {
    EXPECT_NEAR(20 * std::log10(peaks[c] / PEAK), 0.0, 1.0) << "channel " << c << " peaks at " << peaks[c];
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundLevel,
                         ::testing::Values(std::pair<std::string, size_t>{"stereo", 2},
                                           std::pair<std::string, size_t>{"mono", 1}),
                         CaseName());

class DialogAnswer : public Probe, public ::testing::WithParamInterface<std::pair<std::string, bool>> {};

TEST_P(DialogAnswer, ZenityAnswersTheErrorReport) {
  const auto& [key, yes] = GetParam();
  start("dialog");
  ASSERT_TRUE(child_->wait_for("asking"));
  ASSERT_TRUE(answer_dialog("Unhandled Error #5 - window_probe", key));
  if (yes) {
    EXPECT_TRUE(child_->wait_for("continued"));
    EXPECT_EQ(child_->exit_code(), 0);
  } else {
    EXPECT_EQ(child_->exit_code(), 1);  // No ends the program
  }
}

// Closing the window while a save's error report is open: the report is taken away, the game
// thread finishes the program, and the save's temporary file goes with the failed save.
TEST_F(Probe, ClosingTheWindowDuringASavesErrorReportEndsTheProgramAndLeavesNothingBehind) {
  Scratch scratch;
  start("save", {{"TVX_SAVE", (scratch.dir / "scores.txt").string()}, {"TVX_FILE_LIMIT", "20"}, {"TVX_REPORT", "1"}});
  const std::string report = "Unhandled Error #57 - window_probe";
  ASSERT_NE(windows_.find(report), 0u);
  const std::vector<pid_t> dialogs = children_of(child_->pid());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), {}), 1) << "the save is under way";
  windows_.close(windows_.find("probe save"));
  EXPECT_EQ(child_->exit_code(), 0);
  EXPECT_TRUE(process_ended(dialogs[0])) << "the dialog still runs";
  EXPECT_TRUE(windows_.wait_gone(report)) << "the dialog is still on the screen";
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), {}), 0) << "the failed save left nothing behind";
}

TEST_F(Probe, WithoutZenityXmessageAsksAndWithoutAnyDialogProgramTheAnswerIsNo) {
  Scratch scratch;  // a search path holding xmessage alone
  fs::create_symlink("/usr/bin/xmessage", scratch.dir / "xmessage");
  start("dialog", {{"PATH", scratch.dir.string()}});
  ASSERT_TRUE(child_->wait_for("asking"));
  ASSERT_TRUE(answer_dialog("Unhandled Error #5 - window_probe", "Return"));  // the default button, Yes
  EXPECT_TRUE(child_->wait_for("continued"));
  EXPECT_EQ(child_->exit_code(), 0);

  // No dialog program and no terminal on standard input: nobody can answer, so No. The report
  // still goes to standard error.
  fs::remove(scratch.dir / "xmessage");
  const fs::path errors = scratch.dir / "errors.txt";
  start("dialog", {{"PATH", scratch.dir.string()}}, errors.string());
  ASSERT_TRUE(child_->wait_for("asking"));
  EXPECT_EQ(child_->line(), std::nullopt);
  EXPECT_EQ(child_->exit_code(), 1);
  const std::regex report("Unhandled Error #5 - window_probe\nLine: [0-9]+ \\(in main module\\)\n"
                          "Illegal function call\nContinue\\?\n");
  EXPECT_TRUE(std::regex_match(read_text(errors), report)) << read_text(errors);

  // Standard error a pipe that nobody reads any more: the report is lost, not the answer.
  const fs::path pipe = scratch.dir / "stderr.fifo";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  start("dialog", {{"PATH", scratch.dir.string()}}, pipe.string());  // opened by the time it runs
  close(reader);
  ASSERT_TRUE(child_->wait_for("asking"));
  EXPECT_EQ(child_->exit_code(), 1) << "no death by SIGPIPE";
}

INSTANTIATE_TEST_SUITE_P(ReturnIsYesEscapeIsNo, DialogAnswer,
                         ::testing::Values(std::pair<std::string, bool>{"Return", true},
                                           std::pair<std::string, bool>{"Escape", false}),
                         CaseName());

std::string signal_name(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

// SIGTERM, SIGINT and SIGHUP end the program as quit_program does: the save still open is
// finished and the window closed. The program then dies of the signal, as its starter expects.
class EndingSignal : public Probe, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsTheProgramAsQuitDoesAndDiesOfTheSignal) {
  Scratch scratch;
  start("save", {{"TVX_SAVE", (scratch.dir / "scores.txt").string()}});
  ASSERT_TRUE(child_->wait_for("written"));
  const unsigned long probe = windows_.find("probe save");
  ASSERT_NE(probe, 0u);
  kill(child_->pid(), GetParam());
  EXPECT_EQ(child_->end_signal(), GetParam());
  std::string lines;
  for (int line = 0; line < 10; ++line) lines += " " + std::to_string(1000 - line) + " \r\n";
  EXPECT_EQ(read_text(scratch.dir / "scores.txt"), lines) << "the file was closed, the save finished";
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), {}), 1) << "no temporary file is left";
  EXPECT_TRUE(windows_.wait_gone("probe save")) << "the window closed with the program";
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP), signal_name);

// Past the file-size limit a write fails with its own error (57), and the program goes on.
TEST_F(Probe, AWritePastTheFileSizeLimitFailsWithItsErrorAndTheProgramGoesOn) {
  Scratch scratch;
  start("save", {{"TVX_SAVE", (scratch.dir / "scores.txt").string()}, {"TVX_FILE_LIMIT", "20"}});
  // Two lines of 8 bytes fit; the third reaches the limit, and every later one fails too.
  EXPECT_EQ(child_->line(), "written 57 57 57 57 57 57 57 57");
  kill(child_->pid(), SIGTERM);
  EXPECT_EQ(child_->end_signal(), SIGTERM);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.dir), {}), 0) << "the failed save left nothing behind";
}

// The error report's dialog never outlives the game: a signal takes it along with the program, and
// a game killed outright has the system tell it to end.
class SignalDuringDialog : public Probe, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringDialog, LeavesNoDialogBehind) {
  start("dialog");
  ASSERT_TRUE(child_->wait_for("asking"));
  const std::string report = "Unhandled Error #5 - window_probe";
  ASSERT_NE(windows_.find(report), 0u);
  const std::vector<pid_t> dialogs = children_of(child_->pid());
  ASSERT_EQ(dialogs.size(), 1u);
  kill(child_->pid(), GetParam());
  EXPECT_EQ(child_->end_signal(), GetParam());
  EXPECT_TRUE(process_ended(dialogs[0])) << "the dialog still runs";
  EXPECT_TRUE(windows_.wait_gone(report)) << "the dialog is still on the screen";
}

INSTANTIATE_TEST_SUITE_P(TermAndKill, SignalDuringDialog, ::testing::Values(SIGTERM, SIGKILL), signal_name);

}  // namespace
