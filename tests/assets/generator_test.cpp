// The generator writes the same bytes on every run, and a run over an existing asset folder
// rewrites exactly the files whose bytes are wrong, whatever stands in their place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "asset_files.h"

namespace asset_test {
namespace {

namespace fs = std::filesystem;

// Runs the generator into `out` (its review pictures beside it, in `out`'s parent) after the
// shell commands in `before`; its exit code, or -1 when it did not exit by itself. A run that
// hangs is ended after a minute.
int run_generator(const fs::path& out, const std::string& before = "") {
  const std::string command = before + "timeout 60 " + ASSETGEN_PATH + " --art '" + ASSET_ART_DIR + "' --out '" +
                              out.string() + "' --preview '" + (out.parent_path() / "preview.png").string() +
                              "' > /dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of its own for each test, removed afterwards.
class GeneratorRun : public testing::Test {
 protected:
  const fs::path scratch = fs::temp_directory_path() / ("assetgen-test-" + std::to_string(::getpid()) + "-" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
  const fs::path assets = scratch / "assets";

  void SetUp() override { fs::remove_all(scratch); }
  void TearDown() override { fs::remove_all(scratch); }

  // A correct asset set in `assets`: every file's bytes by name.
  std::map<std::string, std::vector<uint8_t>> generate_set() {
    EXPECT_EQ(run_generator(assets), 0);
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(assets))
      files[entry.path().filename().string()] = read_bytes(entry.path().string());
    return files;
  }
};

TEST_F(GeneratorRun, TwoRunsWriteIdenticalFiles) {
  const fs::path a = scratch / "a" / "assets", b = scratch / "b" / "assets";
  ASSERT_EQ(run_generator(a), 0);
  ASSERT_EQ(run_generator(b), 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kAssets)) {
    const fs::path name = entry.path().filename();
    SCOPED_TRACE(name.string());
    const auto built = read_bytes(entry.path().string());
    EXPECT_FALSE(built.empty());
    EXPECT_EQ(read_bytes((a / name).string()), built);
    EXPECT_EQ(read_bytes((b / name).string()), built);
    ++files;
  }
  EXPECT_EQ(files, 14) << "sheet, four star layers, course and eight sounds";
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Breakage {
  const char* file;
  std::function<void(const fs::path& file, const fs::path& outside)> apply;
};

TEST_F(GeneratorRun, PutsBackWhatIsBrokenAndLeavesCorrectFilesUntouched) {
  const auto correct = generate_set();
  ASSERT_EQ(correct.size(), 14u);
  const fs::path outside = scratch / "outside.txt";
  write_text(outside, "someone's own file");
  const Breakage breakages[] = {
      {"game-data.bin", [](const fs::path& f, const fs::path&) { fs::resize_file(f, 0); }},  // as the game leaves it
      {"stars-2.png", [](const fs::path& f, const fs::path&) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"sprite-sheet-medium-res-256.png",  // the right size, one byte changed
       [](const fs::path& f, const fs::path&) {
         std::fstream file(f, std::ios::binary | std::ios::in | std::ios::out);
         file.seekg(100);
         const char byte = char(file.get());
         file.seekp(100);
         file.put(char(~byte));
       }},
      {"laser.ogg", [](const fs::path& f, const fs::path&) { fs::remove(f); }},
      {"bomb.ogg",
       [](const fs::path& f, const fs::path& elsewhere) {
         fs::remove(f);
         fs::create_symlink(elsewhere, f);
       }},
      {"explosion.ogg",
       [](const fs::path& f, const fs::path&) {
         fs::remove(f);
         ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
       }},
  };
  // Every file an hour old, so that a rewrite shows in its time whatever the clock's resolution.
  std::map<std::string, fs::file_time_type> times;
  for (const auto& [name, bytes] : correct) {
    times[name] = fs::last_write_time(assets / name) - std::chrono::hours(1);
    fs::last_write_time(assets / name, times[name]);
  }
  for (const Breakage& b : breakages) {
    b.apply(assets / b.file, outside);
    times.erase(b.file);
  }

  ASSERT_EQ(run_generator(assets), 0);
  for (const auto& [name, bytes] : correct) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::symlink_status(assets / name).type(), fs::file_type::regular);
    EXPECT_EQ(read_bytes((assets / name).string()), bytes);
    if (times.count(name) != 0) {
      EXPECT_EQ(fs::last_write_time(assets / name), times[name]) << "rewritten";
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(assets), fs::directory_iterator()), 14) << "a temporary file left";
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's own file") << "written through the link";
}

TEST_F(GeneratorRun, RefusesToReplaceAFolderAndKeepsWhatIsInIt) {
  generate_set();
  const fs::path folder = assets / "game-data.bin";
  fs::remove(folder);
  fs::create_directory(folder);
  write_text(folder / "notes.txt", "kept");
  EXPECT_EQ(run_generator(assets), 1);
  EXPECT_EQ(read_bytes((folder / "notes.txt").string()), std::vector<uint8_t>({'k', 'e', 'p', 't'}));
}

TEST_F(GeneratorRun, AFileSizeLimitEndsItWithAnErrorThatLosesNoFile) {
  const auto correct = generate_set();
  fs::resize_file(assets / "game-data.bin", 0);
  // 4 blocks of 512 or 1024 bytes, as the shell counts them: less than the sprite sheet needs.
  EXPECT_EQ(run_generator(assets, "ulimit -f 4; "), 1) << "not an error report, or killed by the limit";
  for (const auto& [name, bytes] : correct) {
    if (name != "game-data.bin") {
      EXPECT_EQ(read_bytes((assets / name).string()), bytes) << name;
    }
  }
}

}  // namespace
}  // namespace asset_test
