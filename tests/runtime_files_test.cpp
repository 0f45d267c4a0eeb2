// Files by number: byte-mode reads, the number reader, line writing and the safe save.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "runtime_fresh.h"
#include "support/case_names.h"
#include "support/child_run.h"
#include "support/process_usage.h"
#include "support/small_disk.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public FreshRuntime {
 protected:
  fs::path dir;

  void SetUp() override {
    FreshRuntime::SetUp();
    std::string pattern = (fs::temp_directory_path() / "terravex-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (const fs::path& p : locked) {
      set_immutable(p, false);
      chmod(p.c_str(), 0700);  // a folder that refused writing can be emptied again
    }
    fs::remove_all(dir);
    FreshRuntime::TearDown();
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Makes a file or folder refuse writing, even to root (which passes over permission bits): the
  // immutable attribute where the file system and our rights allow it, else read-only bits.
  bool make_read_only(const std::string& name) {
    chmod(path(name).c_str(), 0555);
    locked.push_back(path(name));
    return geteuid() != 0 || set_immutable(path(name), true);
  }

 private:
  std::vector<fs::path> locked;

  static bool set_immutable(const fs::path& p, bool on) {
    const int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }
};

// The names in a folder, sorted, one space between.
std::string names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

std::string ranking_file(int first) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += " " + std::to_string(first - i * 1000) + " \r\n";
  return text;
}

TEST_F(FilesTest, FreeNumberIsTheLowestNotInUse) {
  write("a", "x");
  EXPECT_EQ(free_file_number(), 1);
  open_file_input(path("a"), 1);
  open_file_input(path("a"), 3);
  EXPECT_EQ(free_file_number(), 2);
  close_file(1);
  EXPECT_EQ(free_file_number(), 1);
  close_file(3);
  close_file(3);  // not open any more: passed over
  close_file(7);
  EXPECT_TRUE(headless::error_log().empty());
}

TEST_F(FilesTest, FileExistsOnlyForFiles) {
  write("a", "");
  fs::create_directory(dir / "folder");
  EXPECT_TRUE(file_exists(path("a")));
  EXPECT_FALSE(file_exists(path("folder")));
  EXPECT_FALSE(file_exists(path("none")));
}

TEST_F(FilesTest, ByteModeReadsTheWholeFileUnchanged) {
  const std::string bytes = std::string("\x00\xff\x1a\r\nabc", 8);
  write("course.bin", bytes);
  open_file_binary(path("course.bin"), 1);
  std::string data(static_cast<size_t>(file_length(1)), ' ');
  get_string_from_file(1, data);
  close_file(1);
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(read("course.bin"), bytes);
  EXPECT_TRUE(headless::error_log().empty());
}

TEST_F(FilesTest, ByteModeCreatesAMissingFileEmpty) {
  open_file_binary(path("course.bin"), 1);
  EXPECT_EQ(file_length(1), 0);
  close_file(1);
  EXPECT_TRUE(file_exists(path("course.bin")));
  EXPECT_EQ(read("course.bin"), "");
}

TEST_F(FilesTest, ByteModeFallsBackToReadingAFileThatRefusesWriting) {
  write("course.bin", "abc");
  if (!make_read_only("course.bin")) GTEST_SKIP() << "cannot make a file read-only here";
  open_file_binary(path("course.bin"), 1);
  std::string data(3, ' ');
  get_string_from_file(1, data);
  close_file(1);
  EXPECT_EQ(data, "abc");
  EXPECT_TRUE(headless::error_log().empty());
}

TEST_F(FilesTest, ByteModeOnAFolderRaises70AndLeavesTheNumberClosed) {
  fs::create_directory(dir / "course.bin");
  open_file_binary(path("course.bin"), 1);
  std::string data;
  EXPECT_EQ(file_length(1), 0);
  get_string_from_file(1, data);
  close_file(1);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{70, 52, 52}));
}

TEST_F(FilesTest, OperationsOnANumberNotOpenRaise52) {
  std::string data(4, ' ');
  EXPECT_EQ(file_length(2), 0);
  get_string_from_file(2, data);
  EXPECT_EQ(input_number_from_file(2), 0);
  print_to_file(2, " 5");
  EXPECT_EQ(headless::error_log(), (std::vector<int>{52, 52, 52, 52}));
  EXPECT_EQ(data, "    ");
}

TEST_F(FilesTest, OpeningForInputRaises53WhenMissingAnd70WhenRefused) {
  fs::create_directory(dir / "folder");
  open_file_input(path("none"), 1);
  open_file_input(path("folder"), 2);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{53, 70}));
  EXPECT_EQ(free_file_number(), 1);
}

using test_files::errors_text;
using test_files::write_sparse;

// Things at a file's path that are no regular file. Every open refuses them at once, in a child
// process so that an open that waited would end the test rather than hang it.
struct NotAFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  std::string kind;   // what stays there: `ls -l`'s first letter
  std::string names;  // the folder's names after: no file was made
};

void PrintTo(const NotAFile& f, std::ostream* out) { *out << f.name; }

class NotARegularFileTest : public FilesTest, public ::testing::WithParamInterface<NotAFile> {};

char kind_of(const fs::path& p) {
  struct stat st {};
  if (lstat(p.c_str(), &st) != 0) return '?';
  return S_ISDIR(st.st_mode) ? 'd' : S_ISFIFO(st.st_mode) ? 'p' : S_ISLNK(st.st_mode) ? 'l' : S_ISREG(st.st_mode) ? '-' : 'c';
}

TEST_P(NotARegularFileTest, IsRefusedAtOnceByEveryOpen) {
  GetParam().make(dir / "f");
  const std::string report = child_run::report_of(
      [&] {
        headless::reset();
        const std::string exists = file_exists(path("f")) ? "exists, " : "";
        open_file_binary(path("f"), 1);
        open_file_input(path("f"), 2);
        open_file_output(path("f"), 3);
        return exists + errors_text();
      },
      std::chrono::milliseconds(5000));
  EXPECT_EQ(report, "70 70 70");
  EXPECT_EQ(std::string(1, kind_of(dir / "f")), GetParam().kind);
  EXPECT_EQ(names_in(dir), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotARegularFileTest,
    ::testing::Values(NotAFile{"Folder", [](const fs::path& p) { fs::create_directory(p); }, "d", "f"},
                      NotAFile{"Pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0666); }, "p", "f"},
                      NotAFile{"LinkToAPipe",
                               [](const fs::path& p) {
                                 mkfifo((p.parent_path() / "pipe").c_str(), 0666);
                                 fs::create_symlink("pipe", p);
                               },
                               "l", "f pipe"},
                      NotAFile{"LinkToADevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "l", "f"}),
    [](const ::testing::TestParamInfo<NotAFile>& info) { return info.param.name; });

TEST_F(FilesTest, LengthPast32BitsRaisesOverflow) {
  ASSERT_TRUE(write_sparse(dir / "largest", "", INT32_MAX));
  ASSERT_TRUE(write_sparse(dir / "too-large", "", static_cast<off_t>(INT32_MAX) + 1));
  open_file_binary(path("largest"), 1);
  open_file_binary(path("too-large"), 2);
  EXPECT_EQ(file_length(1), INT32_MAX);
  EXPECT_TRUE(headless::error_log().empty());
  EXPECT_EQ(file_length(2), 0);
  EXPECT_EQ(headless::error_log(), std::vector<int>{6});
}

TEST_F(FilesTest, SpacesRaiseOutOfMemoryWhenTheyCannotBeHad) {
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(-1), "");
  EXPECT_EQ(headless::error_log(), std::vector<int>{5});
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer cannot run under a limit of address space";
#endif
  const std::string report = child_run::report_of([] {
    headless::reset();
    const rlimit one_gigabyte{1L << 30, 1L << 30};
    if (setrlimit(RLIMIT_AS, &one_gigabyte) != 0) return std::string("no limit");
    const std::string text = spaces(INT32_MAX);
    return std::to_string(text.size()) + ": " + errors_text();
  });
  EXPECT_EQ(report, "0: 7");
  EXPECT_EQ(rt::error_description(7), "Out of memory");
}

// Number reading sees the first 64 KB of a file: entries that lie within them read as they are,
// whatever follows, and a number the bound cuts counts as not there.
TEST_F(FilesTest, NumberReadingSeesTheFirst64KilobytesOnly) {
  constexpr size_t BOUND = 64 * 1024;
  const std::string ranking = ranking_file(10000);  // its last line is " 1000 \r\n"
  struct Case {
    const char* name;
    std::string head;  // the file's bytes; a hole follows up to `size`
    off_t size;
    std::string numbers;
  };
  const Case cases[] = {
      {"a ranking and a 3 GB hole", ranking, 3L << 30, " 10000 9000 8000 7000 6000 5000 4000 3000 2000 1000"},
      {"the last line ends at the bound", std::string(BOUND - ranking.size(), ' ') + ranking + "7\r\n", 0,
       " 10000 9000 8000 7000 6000 5000 4000 3000 2000 1000"},
      {"the bound cuts the last line end", std::string(BOUND - ranking.size() + 2, ' ') + ranking, 0,
       " 10000 9000 8000 7000 6000 5000 4000 3000 2000 1000"},
      {"the bound cuts the last number", std::string(BOUND - ranking.size() + 6, ' ') + ranking, 0,
       " 10000 9000 8000 7000 6000 5000 4000 3000 2000 0: 62"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_sparse(dir / "scores.txt", c.head, std::max<off_t>(c.size, static_cast<off_t>(c.head.size()))));
    const std::string report = child_run::report_of([&] {
      headless::reset();
      process_usage::restart_peak();
      const long before_kb = process_usage::peak_resident_kb();
      open_file_input(path("scores.txt"), 1);
      std::string numbers;
      for (int i = 0; i < 10; ++i) numbers += " " + std::to_string(input_number_from_file(1));
      close_file(1);
      const long grown_kb = process_usage::peak_resident_kb() - before_kb;
      return numbers + (headless::error_log().empty() ? "" : ": " + errors_text()) +
             (grown_kb > 4096 ? " and " + std::to_string(grown_kb) + " KB more memory" : "");
    });
    EXPECT_EQ(report, c.numbers);
  }
}

// The number reader, case by case: the file's text, the numbers read in turn and the errors raised.
struct ReadCase {
  std::string text;
  std::vector<int16_t> numbers;
  std::vector<int> errors;
};

// The text with every character that is not a letter or a digit spelt out.
void PrintTo(const ReadCase& c, std::ostream* os) {
  for (const char ch : c.text) {
    switch (ch) {
      case ' ': *os << " sp "; break;
      case '\r': *os << " cr "; break;
      case '\n': *os << " lf "; break;
      case '-': *os << " minus "; break;
      case '+': *os << " plus "; break;
      case ',': *os << " comma "; break;
      case '\x1a': *os << " eof "; break;
      default: *os << (std::isalnum(static_cast<unsigned char>(ch)) ? std::string(1, ch) : " other "); break;
    }
  }
}

class NumberReaderTest : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(NumberReaderTest, ReadsByTheFileRules) {
  const ReadCase& c = GetParam();
  write("scores.txt", c.text);
  open_file_input(path("scores.txt"), 1);
  std::vector<int16_t> numbers;
  for (size_t i = 0; i < c.numbers.size(); ++i) numbers.push_back(input_number_from_file(1));
  close_file(1);
  EXPECT_EQ(numbers, c.numbers);
  EXPECT_EQ(headless::error_log(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberReaderTest,
    ::testing::Values(
        ReadCase{" 10000 \r\n 9000 \r\n", {10000, 9000, 0}, {62}},           // the written format; then the end
        ReadCase{"-5 \r\n+7 \r\n-0\r\n", {-5, 7, 0}, {}},                      // signs
        ReadCase{"  42\r\n", {42}, {}},                                         // spaces before
        ReadCase{"12abc!?\r\n34", {12, 34}, {}},                               // letters after: the rest of the line skipped
        ReadCase{"34 x\r\n56", {34, 0, 56}, {}},                              // a space before a letter ends the item
        ReadCase{"\r\n5\r\nabc\r\n", {0, 5, 0}, {}},                           // empty line and no digits: 0
        ReadCase{"1,2\n3\r4\n\r5\r\n", {1, 2, 3, 4, 5}, {}},                   // every separator; LF CR is one
        ReadCase{"1\r\r2", {1, 0, 2}, {}},                                      // CR CR is two line ends
        ReadCase{"1 2\r\n3  \r\n4", {1, 2, 3, 4}, {}},                         // a space before more text ends the item
        ReadCase{"7 abc 8\r\n", {7, 0, 8}, {}},
        ReadCase{"5\r\n\x1a" "7\r\n", {5, 0}, {62}},                            // byte 26 ends the file
        ReadCase{"32767\r\n-32768\r\n32768\r\n-32769\r\n99999999999999999999\r\n4", {32767, -32768, 0, 0, 0, 4}, {6, 6, 6}},
        ReadCase{"", {0, 0}, {62, 62}},                                         // empty file
        ReadCase{"   ", {0}, {62}},                                             // only spaces
        ReadCase{"8", {8, 0}, {62}}),
    CaseName());                                         // no line end after the last

TEST_F(FilesTest, SaveWritesEachLineWithASpaceAndCrLf) {
  open_file_output(path("scores.txt"), 1);
  print_to_file(1, " 10000");
  print_to_file(1, "-5");
  close_file(1);
  EXPECT_EQ(read("scores.txt"), " 10000 \r\n-5 \r\n");
  EXPECT_TRUE(headless::error_log().empty());
  EXPECT_EQ(names_in(dir), "scores.txt") << "no temporary file is left";
}

TEST_F(FilesTest, SaveReplacesTheOldFileOnlyWhenClosedAndKeepsItsPermissions) {
  write("scores.txt", ranking_file(10000));
  chmod(path("scores.txt").c_str(), 0640);
  open_file_output(path("scores.txt"), 1);
  print_to_file(1, " 1");
  EXPECT_EQ(read("scores.txt"), ranking_file(10000));  // not emptied by the open
  close_file(1);
  EXPECT_EQ(read("scores.txt"), " 1 \r\n");
  EXPECT_EQ(fs::status(dir / "scores.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Where the folder takes no new file the file itself is rewritten, but only once the save is
// closed, and then cut to the new length.
TEST_F(FilesTest, SaveInPlaceLeavesTheOldFileWholeUntilClosed) {
  fs::create_directory(dir / "game");
  const std::string longer = ranking_file(10000) + ranking_file(10000);
  write("game/scores.txt", longer);
  if (!make_read_only("game")) GTEST_SKIP() << "cannot make a folder read-only here";
  open_file_output(path("game/scores.txt"), 1);
  print_to_file(1, " 1");
  EXPECT_EQ(read("game/scores.txt"), longer);
  close_file(1);
  EXPECT_EQ(read("game/scores.txt"), " 1 \r\n");
  EXPECT_TRUE(headless::error_log().empty());
  EXPECT_EQ(names_in(dir / "game"), "scores.txt");
}

TEST_F(FilesTest, ReadOnlyTargetRaises70ThenEveryLine52AndKeepsTheOldFile) {
  write("scores.txt", ranking_file(10000));
  if (!make_read_only("scores.txt")) GTEST_SKIP() << "cannot make a file read-only here";
  open_file_output(path("scores.txt"), 1);
  for (int i = 0; i < 10; ++i) print_to_file(1, " 500");
  close_file(1);
  std::vector<int> expected(11, 52);
  expected[0] = 70;
  EXPECT_EQ(headless::error_log(), expected);
  EXPECT_EQ(read("scores.txt"), ranking_file(10000));
  EXPECT_EQ(names_in(dir), "scores.txt") << "no temporary file is left";
}

TEST_F(FilesTest, FolderTargetRaises70) {
  fs::create_directory(dir / "scores.txt");
  open_file_output(path("scores.txt"), 1);
  print_to_file(1, " 1");
  EXPECT_EQ(headless::error_log(), (std::vector<int>{70, 52}));
  EXPECT_TRUE(fs::is_directory(dir / "scores.txt"));
}

TEST_F(FilesTest, ReadOnlyFolderRaises70AndWritesNothing) {
  fs::create_directory(dir / "game");
  if (!make_read_only("game")) GTEST_SKIP() << "cannot make a folder read-only here";
  open_file_output(path("game/scores.txt"), 1);
  close_file(1);
  EXPECT_EQ(headless::error_log(), (std::vector<int>{70}));
  EXPECT_FALSE(fs::exists(dir / "game" / "scores.txt"));
}

TEST_F(FilesTest, FailedWritesRaiseTheirErrorAndLeaveTheOldFileWhole) {
  // The writes land on a full disk: the old file fills all the room a small one has.
  fs::create_directory(dir / "disk");
  const SmallDisk disk(dir / "disk", "size=4k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here";
  write("disk/scores.txt", ranking_file(10000));
  open_file_output(path("disk/scores.txt"), 1);
  for (int i = 0; i < 10; ++i) print_to_file(1, " 500");
  close_file(1);
  EXPECT_EQ(headless::error_log(), std::vector<int>(10, 61));  // "Disk full", once a line
  EXPECT_EQ(rt::error_description(61), "Disk full");
  EXPECT_EQ(read("disk/scores.txt"), ranking_file(10000));
  EXPECT_EQ(names_in(dir / "disk"), "scores.txt") << "the temporary file is gone";
}

TEST_F(FilesTest, CloseAllFilesFinishesASave) {
  open_file_output(path("scores.txt"), 4);
  print_to_file(4, " 7");
  rt::close_all_files();
  EXPECT_EQ(read("scores.txt"), " 7 \r\n");
  EXPECT_EQ(free_file_number(), 1);
}

// The program's end may come while the game thread is inside a save: the temporary file goes at
// once, and the save, closed afterwards, leaves the old file as it was.
TEST_F(FilesTest, UnfinishedSaveLosesItsTemporaryFileAndTheOldFileStays) {
  write("scores.txt", ranking_file(10000));
  rt::remove_unfinished_save();  // no save in progress: nothing goes
  open_file_output(path("scores.txt"), 1);
  print_to_file(1, " 1");
  ASSERT_NE(names_in(dir), "scores.txt") << "the save writes a temporary file";
  rt::remove_unfinished_save();
  EXPECT_EQ(names_in(dir), "scores.txt");
  print_to_file(1, " 2");  // the game thread goes on with its save
  close_file(1);
  EXPECT_EQ(read("scores.txt"), ranking_file(10000));
  EXPECT_EQ(names_in(dir), "scores.txt");
  EXPECT_EQ(headless::error_log(), std::vector<int>{57}) << "the new file could not take the old one's place";

  open_file_output(path("scores.txt"), 1);
  print_to_file(1, " 3");
  close_file(1);
  rt::remove_unfinished_save();  // after a finished save there is nothing to remove
  EXPECT_EQ(read("scores.txt"), " 3 \r\n");
}

// Called from another thread again and again while saves follow one another: every save either
// puts its whole file in place or leaves nothing behind.
TEST_F(FilesTest, UnfinishedSavesMayBeRemovedFromAnotherThreadAtAnyMoment) {
  std::atomic<bool> saving{true};
  std::thread ending([&] {
    while (saving) rt::remove_unfinished_save();
  });
  for (int i = 0; i < 300; ++i) {
    open_file_output(path("scores.txt"), 1);
    print_to_file(1, " 7");
    close_file(1);
  }
  saving = false;
  ending.join();
  const std::string names = names_in(dir);
  EXPECT_TRUE(names.empty() || names == "scores.txt") << names;
  if (!names.empty()) {
    EXPECT_EQ(read("scores.txt"), " 7 \r\n");
  }
}

}  // namespace
