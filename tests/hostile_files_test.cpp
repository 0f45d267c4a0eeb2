// The whole game over a course file and a score file that are no regular file (a pipe, a device)
// or far too large: start-up gives exactly what a file that cannot be opened or read gives (the
// course's error reports, the ranking's silent defaults), at once and in bounded memory. Each
// start-up runs in a child process with a time limit, so that one that waited would end the test
// instead of hanging it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/child_run.h"
#include "support/game_harness.h"
#include "support/process_usage.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr long MEMORY_BOUND_KB = 4096;  // what reading a hostile file may add to the peak
const std::string RANKING = " 900 \r\n 800 \r\n 700 \r\n 600 \r\n 500 \r\n 400 \r\n 300 \r\n 200 \r\n 100 \r\n 50 \r\n";

void make_pipe(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }

using test_files::errors_text;
using test_files::write_sparse;

// Start-up in a child, every report answered Yes, after `limit` (if any): what `outcome` makes of
// it, and " and N KB more memory" when reading the file again with `reload` raised the peak of
// resident memory past the bound.
std::string start_up_in_child(const std::function<std::string()>& outcome, void (*reload)(),
                              const std::function<bool()>& limit = {}) {
  return child_run::report_of([&] {
    if (limit && !limit()) return std::string("<no limit>");
    if (!harness::boot()) return "<ended>: " + errors_text();
    const std::string result = outcome();
    process_usage::restart_peak();
    const long before_kb = process_usage::peak_resident_kb();
    reload();
    const long grown_kb = process_usage::peak_resident_kb() - before_kb;
    return result + (grown_kb > MEMORY_BOUND_KB ? " and " + std::to_string(grown_kb) + " KB more memory" : "");
  });
}

class HostileFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::GameFolder::generated_assets();  // found from the build folder, before leaving it
    folder_ = std::make_unique<harness::GameFolder>(fs::path());
    folder_->copy_assets_without({});
  }
  fs::path course() const { return folder_->path() / "assets" / "game-data.bin"; }
  fs::path scores() const { return folder_->path() / "scores.txt"; }

  std::unique_ptr<harness::GameFolder> folder_;
};

// A course file that cannot be opened is reported (70), and so are the length and the read that
// follow (52); one whose length has no 32-bit value gives 6, one that memory cannot hold 7. Yes
// goes on with no course data: the stage scan reports each separator it cannot find (5).
TEST_F(HostileFilesTest, CourseThatIsNoFileOrTooLargeIsReported) {
  const std::string scan = " 5 5 5 5 5";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string outcome;
    std::function<bool()> limit = {};  // set in the child before start-up
  };
  const Case cases[] = {
      {"a pipe", make_pipe, "70 52 52" + scan + ", 0 bytes"},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "70 52 52" + scan + ", 0 bytes"},
      {"over 2 GB", [](const fs::path& p) { ASSERT_TRUE(write_sparse(p, "", 1L << 31)); }, "6" + scan + ", 0 bytes"},
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer cannot run under a limit of address space
      {"too large for memory", [](const fs::path& p) { ASSERT_TRUE(write_sparse(p, "", 1536L << 20)); }, "7" + scan + ", 0 bytes",
       [] {
         const rlimit one_gigabyte{1L << 30, 1L << 30};
         return setrlimit(RLIMIT_AS, &one_gigabyte) == 0;
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(course());
    c.make(course());
    EXPECT_EQ(start_up_in_child([] { return errors_text() + ", " + std::to_string(level_data.size()) + " bytes"; },
                                load_level_data, c.limit),
              c.outcome);
  }
}

// A score file that is no regular file, or is huge, gives what the reader can make of its first
// bytes, silently: the defaults when it has none.
TEST_F(HostileFilesTest, ScoreFileThatIsNoFileOrHugeIsReadSilently) {
  const std::string defaults = "10000 9000 8000 7000 6000 5000 4000 3000 2000 1000";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string ranking;
  };
  const Case cases[] = {
      {"a pipe", make_pipe, defaults},
      {"a link to a pipe",
       [](const fs::path& p) {
         make_pipe(p.parent_path() / "pipe");
         fs::create_symlink("pipe", p);
       },
       defaults},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, defaults},
      {"a ranking and a 3 GB hole", [&](const fs::path& p) { ASSERT_TRUE(write_sparse(p, RANKING, 3L << 30)); },
       "900 800 700 600 500 400 300 200 100 50"},
      {"a 20 GB hole", [](const fs::path& p) { ASSERT_TRUE(write_sparse(p, "", 20L << 30)); }, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(scores());
    EXPECT_EQ(start_up_in_child([] {
                std::string ranking;
                for (int i = 0; i < 10; ++i) ranking += (i == 0 ? "" : " ") + std::to_string(high_scores[i]);
                return ranking + (headless::error_log().empty() ? "" : ": " + errors_text());
              },
                                load_scores),
              c.ranking);
    fs::remove(scores());
    fs::remove(folder_->path() / "pipe");
  }
}

}  // namespace
