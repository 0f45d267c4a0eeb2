// terravex-replay, run as a separate program: its arguments, its trace, its captures, key scripts,
// and the golden hashes of the attract cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "png_io/png_io.h"
#include "replay.h"
#include "replay_run.h"
#include "support/file_bytes.h"
#include "support/load_error.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The raw text of a field's value in a trace line: the first `"name":` in it.
std::string field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t start = line.find(key);
  if (start == std::string::npos) return "<missing>";
  size_t end = start + key.size();
  int depth = 0;
  for (; end < line.size(); ++end) {
    const char c = line[end];
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) break;
  }
  return line.substr(start + key.size(), end - start - key.size());
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "terravex-replay-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  replay_run::Result replay(const std::vector<std::string>& args) const { return replay_run::run(args, dir_); }

  // A run with a trace; returns its lines.
  std::vector<std::string> traced(std::vector<std::string> args, int expected_exit = 0) const {
    const fs::path trace = dir_ / "trace.jsonl";
    args.insert(args.end(), {"--trace", trace.string()});
    const replay_run::Result result = replay(args);
    EXPECT_EQ(result.exit_code, expected_exit) << result.err;
    return read_lines(trace);
  }

  fs::path write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }

  fs::path dir_;
};

TEST_F(ReplayTest, BadArgumentsAreRefusedWithAMessage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "ten"},      {"--frames"},         {"--bogus", "1"},
      {"--desktop", "1024"},    {"--desktop", "0x5"}, {"--answer", "maybe"},
      {"--png", "somewhere"},   {"--png-at", "1,2"},  {"--png", "x", "--png-at", "1,,2"},
      {"--time", "-3"},         {"--keys", "/nonexistent/keys.txt"},
  };
  for (const auto& args : cases) {
    const replay_run::Result result = replay(args);
    EXPECT_EQ(result.exit_code, 2) << args[0];
    EXPECT_NE(result.err.find("terravex-replay: "), std::string::npos) << args[0];
    EXPECT_NE(result.err.find("usage:"), std::string::npos) << args[0];
  }
  const fs::path keys = write("keys.txt", "5 32\n4 27 x\n");
  const replay_run::Result result = replay({"--keys", keys.string()});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;

  const replay_run::Result help = replay({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

TEST_F(ReplayTest, TheTraceHasALinePerFrameFromStartUp) {
  const std::vector<std::string> lines = traced({"--frames", "5"});
  ASSERT_EQ(lines.size(), 6u);
  for (int k = 0; k <= 5; ++k) {
    EXPECT_EQ(field(lines[k], "frame"), std::to_string(k));
    EXPECT_EQ(field(lines[k], "state"), "0");
    EXPECT_EQ(field(lines[k], "ended"), "false");
  }
  EXPECT_EQ(field(lines[0], "frame_hash"), "null") << "no frame is presented during start-up";
  EXPECT_EQ(field(lines[0], "state_timer"), "0");
  EXPECT_EQ(field(lines[5], "state_timer"), "5");
  EXPECT_EQ(field(lines[5], "frame_hash").size(), 18u);  // 16 hex digits in quotes
  for (const char* name :
       {"stage", "level_pos", "score", "high_score", "lives", "loop_count", "frame_counter",
        "palette_scheme", "columns_since_scheme", "base_destroyed", "new_rank", "player", "x", "y",
        "fuel", "fuel_timer", "fuel_period", "enemies", "projectiles", "explosions", "sounds",
        "errors"}) {
    EXPECT_NE(field(lines[5], name), "<missing>") << name;
  }
  EXPECT_EQ(field(lines[0], "new_rank"), "-1");
  EXPECT_EQ(field(lines[0], "high_score"), "10000") << "the default ranking's best";
}

TEST_F(ReplayTest, AKeyScriptStartsAGameAndTheSameRunRepeatsExactly) {
  // SPACE held from frame 5's update, released from frame 8's: the prompt starts a game in frame 8.
  const fs::path keys = write("keys.txt", "# a game\n5 32\n8\n");
  const std::vector<std::string> args = {"--frames", "40", "--keys", keys.string(), "--time", "3600"};
  const std::vector<std::string> first = traced(args);
  ASSERT_EQ(first.size(), 41u);
  EXPECT_EQ(field(first[7], "state"), "0");
  EXPECT_EQ(field(first[8], "state"), "4");
  EXPECT_EQ(field(first[8], "lives"), "3");
  // The stage start stops the fuel warning and the engine, then the start-game tune plays.
  EXPECT_EQ(field(first[8], "sounds"), "[[\"stop\",1],[\"stop\",3],[\"play\",6]]");
  EXPECT_EQ(traced(args), first);
}

TEST_F(ReplayTest, EscOnTheTitleEndsTheRunAsTheGameIntends) {
  const fs::path keys = write("keys.txt", "10 27\n");
  const std::vector<std::string> lines = traced({"--keys", keys.string()});
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(field(lines[10], "ended"), "true");
  EXPECT_EQ(field(lines[9], "ended"), "false");
}

TEST_F(ReplayTest, EscHeldFromPlayThroughGameOverEndsTheProgramOnTheRanking) {
  const fs::path keys = write("keys.txt", "5 32\n8\n200 27\n");
  // A ranking of negative scores in the run folder, so that the game's 0 enters it.
  const fs::path run = dir_ / "run";
  fs::create_directory(run);
  std::string ranking;
  for (int i = 0; i < 10; ++i) ranking += "-5 \r\n";
  std::ofstream(run / "scores.txt", std::ios::binary) << ranking;
  const std::vector<std::string> lines =
      traced({"--frames", "1000", "--keys", keys.string(), "--dir", run.string()});
  EXPECT_EQ(file_bytes::read(run / "scores.txt").substr(0, 5), " 0 \r\n");
  EXPECT_EQ(field(lines.back(), "new_rank"), "0");
  // Entered in frame 8's draw, "PLAYER ONE" is drawn in frames 9 to 158.
  EXPECT_EQ(field(lines[158], "state"), "4");
  EXPECT_EQ(field(lines[159], "state"), "5");
  EXPECT_EQ(field(lines[199], "state"), "5");
  EXPECT_EQ(field(lines[200], "state"), "6") << "ESC ends the game in play";
  // Game over shows for 121 frames; ESC, still held, ends the program in the ranking's first frame.
  ASSERT_EQ(lines.size(), 200u + 121 + 1);
  EXPECT_EQ(field(lines.back(), "state"), "1");
  EXPECT_EQ(field(lines.back(), "ended"), "true");
}

TEST_F(ReplayTest, MissingAssetsEndAtTheLoadErrorScreen) {
  const replay_run::Result result = replay({"--assets", (dir_ / "nothing").string(), "--frames", "3"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("program ended in frame 0"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("| " + load_error::first_row("./assets/sprite-sheet-medium-res-256.png") + "\n"),
            std::string::npos)
      << result.err;
}

TEST_F(ReplayTest, ErrorsOfTheFrameAreTraced) {
  // A run folder whose assets lack the course file: the stage scan reports the empty course.
  const fs::path assets = dir_ / "assets-copy";
  fs::copy(fs::current_path() / "assets", assets, fs::copy_options::recursive);
  fs::remove(assets / "game-data.bin");
  const std::vector<std::string> lines =
      traced({"--assets", assets.string(), "--dir", (dir_ / "run").string(), "--frames", "1"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(field(lines[0], "errors"), "[5,5,5,5,5]");
  EXPECT_TRUE(fs::exists(dir_ / "run" / "assets" / "game-data.bin"));

  // Answered No, the first report ends the program: an end the game means, so the run is complete.
  const std::vector<std::string> ended = traced(
      {"--assets", assets.string(), "--dir", (dir_ / "run-no").string(), "--answer", "no"});
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(field(ended[0], "errors"), "[5]");
  EXPECT_EQ(field(ended[0], "ended"), "true");
}

std::string capture_name(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return name;
}

TEST_F(ReplayTest, CapturesAreTheHashedFramesAtTheScreenSize) {
  const auto capturing_into = [](const fs::path& folder) {
    return std::vector<std::string>{"--frames", "4", "--desktop", "1920x1080", "--png", folder.string(), "--png-at", "1,3"};
  };
  const fs::path pictures = dir_ / "png";
  const std::vector<std::string> lines = traced(capturing_into(pictures));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_FALSE(fs::exists(pictures / capture_name(2)));
  for (const int k : {1, 3}) {
    const std::optional<png_io::Pixels> picture = png_io::read(pictures / capture_name(k), 4);
    ASSERT_TRUE(picture) << capture_name(k);
    EXPECT_EQ(picture->width, 709);
    EXPECT_EQ(picture->height, 810);
    EXPECT_EQ(field(lines[k], "frame_hash"), "\"" + replay::frame_hash(picture->bytes) + "\"");
  }

  // Without a trace no frame is hashed; the captures are the same.
  const fs::path untraced = dir_ / "png-untraced";
  const replay_run::Result result = replay(capturing_into(untraced));
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const int k : {1, 3}) {
    EXPECT_EQ(file_bytes::read(untraced / capture_name(k)), file_bytes::read(pictures / capture_name(k)))
        << capture_name(k);
  }
}

// The replay tool reproduces the attract cycle's golden frames, which the scenario tests keep
// (lines "AttractCycle FRAME STATE HASH what it shows", a run at time of day 36000 without keys).
TEST_F(ReplayTest, ReproducesTheGoldenFramesOfTheAttractCycle) {
  struct Golden {
    int frame;
    std::string state, hash, what;
  };
  std::vector<Golden> goldens;
  int last = 0;
  for (const std::string& line : read_lines(GOLDEN_SCENARIOS)) {
    std::istringstream words(line);
    std::string scenario;
    Golden g;
    if (!(words >> scenario) || scenario != "AttractCycle") continue;
    words >> g.frame >> g.state >> g.hash;
    std::getline(words, g.what);
    goldens.push_back(g);
    last = std::max(last, g.frame);
  }
  ASSERT_FALSE(goldens.empty());
  const std::vector<std::string> lines = traced({"--frames", std::to_string(last), "--time", "36000"});
  ASSERT_EQ(lines.size(), static_cast<size_t>(last) + 1);
  for (const Golden& g : goldens) {
    EXPECT_EQ(field(lines[g.frame], "state"), g.state) << "frame " << g.frame << g.what;
    EXPECT_EQ(field(lines[g.frame], "frame_hash"), "\"" + g.hash + "\"") << "frame " << g.frame << g.what;
  }
}

}  // namespace
