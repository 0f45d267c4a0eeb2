// The generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "asset_files.h"

namespace asset_test {
namespace {

namespace fs = std::filesystem;

fs::path run_generator(const fs::path& out) {
  const std::string command = std::string(ASSETGEN_PATH) + " --art '" + ASSET_ART_DIR + "' --out '" + out.string() +
                              "' --preview '" + (out / "preview.png").string() + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return out;
}

TEST(Generator, TwoRunsWriteIdenticalFiles) {
  const fs::path scratch = fs::temp_directory_path() / ("assetgen-test-" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  const fs::path a = run_generator(scratch / "a"), b = run_generator(scratch / "b");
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
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace asset_test
