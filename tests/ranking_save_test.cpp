// Saving the ranking in the folders that a shared installation, a shared ranking and a hostile
// neighbour make: who owns the folder and the file, links, pipes, other users' files, a full disk,
// two copies of the game at once. Each save runs in a child process as the player (or as root,
// where root's save is the danger), so that a save that hung ends the test instead of hanging it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "platform/headless/headless.h"
#include "support/child_run.h"
#include "support/small_disk.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t ROOT = 0;
constexpr uid_t PLAYER = 64001;  // ids no account uses: the tests give them their names
constexpr uid_t OTHER = 64002;
constexpr gid_t GAMES = 64003;   // a group the player shares with others

using Ranking = std::array<int16_t, 10>;
constexpr Ranking OLD = {900, 800, 700, 600, 500, 400, 300, 200, 100, 50};
constexpr int16_t SCORE = 750;  // enters OLD as its third entry

std::string file_of(const Ranking& r) {
  std::string bytes;
  for (int16_t v : r) bytes += (v < 0 ? "" : " ") + std::to_string(v) + " \r\n";
  return bytes;
}

const std::string OLD_FILE = file_of(OLD);
const std::string NEW_FILE = file_of({900, 800, 750, 700, 600, 500, 400, 300, 200, 100});

using test_files::errors_text;
using test_files::read_bytes;

std::string name_of_id(unsigned id) {
  switch (id) {
    case ROOT: return "root";
    case PLAYER: return "player";
    case OTHER: return "other";
    case GAMES: return "games";
    default: return std::to_string(id);
  }
}

// The folders of one case under a root of their own: `game`, the game's folder, and `elsewhere`
// for what lies outside it. Root makes them; listing() writes down what they hold.
class Tree {
 public:
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "terravex-save-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder");
    root_ = pattern;
    fs::permissions(root_, fs::perms(0755));
  }
  ~Tree() {
    disk_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path path(const std::string& name) const { return root_ / name; }

  void folder(const std::string& name, uid_t owner, gid_t group, mode_t mode) const {
    fs::create_directory(path(name));
    own(name, owner, group, mode);
  }
  void file(const std::string& name, const std::string& bytes, uid_t owner, gid_t group, mode_t mode) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    own(name, owner, group, mode);
  }
  // A link made by `owner` (with the group of that id).
  void link(const std::string& name, const std::string& target, uid_t owner = ROOT) const {
    fs::create_symlink(target, path(name));
    if (lchown(path(name).c_str(), owner, owner) != 0) throw std::runtime_error("cannot give " + name + " its owner");
  }
  void pipe(const std::string& name, uid_t owner, gid_t group) const {
    mkfifo(path(name).c_str(), 0600);
    own(name, owner, group, 0666);  // anyone may open it: only its kind can refuse a save
  }
  // A folder on a disk of 4 KB, mounted with these options; false where that cannot be done.
  bool small_disk(const std::string& name, const std::string& options) {
    fs::create_directory(path(name));
    disk_ = std::make_unique<SmallDisk>(path(name), "size=4k," + options);
    return disk_->mounted();
  }

  // One line a name, in order: what it is, its mode, owner and group, and for a file its bytes
  // (OLD, NEW or quoted), e.g. "game/scores.txt file 0644 player:player NEW".
  std::string listing() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) lines.push_back(describe(entry.path()));
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

 private:
  void own(const std::string& name, uid_t owner, gid_t group, mode_t mode) const {
    if (lchown(path(name).c_str(), owner, group) != 0 || chmod(path(name).c_str(), mode) != 0) {
      throw std::runtime_error("cannot give " + name + " its owner and mode");
    }
  }

  std::string describe(const fs::path& p) const {
    struct stat st {};
    lstat(p.c_str(), &st);
    std::string line = p.lexically_relative(root_).string();
    if (S_ISLNK(st.st_mode)) return line + " link -> " + fs::read_symlink(p).string();
    if (S_ISFIFO(st.st_mode)) return line + " pipe";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    line += (S_ISDIR(st.st_mode) ? " folder " : " file ") + std::string(mode) + " " + name_of_id(st.st_uid) + ":" +
            name_of_id(st.st_gid);
    if (!S_ISREG(st.st_mode)) return line;
    const std::string bytes = read_bytes(p);
    return line + " " + (bytes == OLD_FILE ? "OLD" : bytes == NEW_FILE ? "NEW" : "\"" + bytes + "\"");
  }

  fs::path root_;
  std::unique_ptr<SmallDisk> disk_;
};

void set_ranking(const Ranking& r) {
  for (int i = 0; i < 10; ++i) high_scores[i] = r[i];
}

std::string repeated(const std::string& error, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i == 0 ? "" : " ") + error;
  return text;
}

// Under `ulimit -f 0` no write may make a file grow; SIGXFSZ is ignored, as the game does, so that
// such a write fails with its error instead of ending the program.
bool forbid_file_growth() {
  const rlimit nothing{0, 0};
  return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &nothing) == 0;
}

// The game, as `user`, in the tree's game folder: the ranking OLD in memory, a game ending with
// SCORE enters it and saves (under `ulimit -f 0` when `no_file_growth`). The errors reported, or
// why the child could not run.
std::string save_as(uid_t user, const Tree& tree, bool no_file_growth = false) {
  return child_run::report_of([&] {
    const gid_t group = user == ROOT ? ROOT : user;
    const std::vector<gid_t> groups = user == PLAYER ? std::vector<gid_t>{GAMES} : std::vector<gid_t>{};
    umask(022);
    if (no_file_growth && !forbid_file_growth()) return std::string("<cannot limit file sizes>");
    if (!child_run::become(user, group, groups)) return std::string("<cannot become ") + name_of_id(user) + ">";
    fs::current_path(tree.path("game"));
    headless::reset();
    set_ranking(OLD);
    game.score = SCORE;
    record_high_score();
    return errors_text();
  });
}

// Root's game folder, where scores.txt is a link to a ranking kept in `elsewhere`.
void link_to_ranking(Tree& t, uid_t owner, gid_t group, mode_t mode) {
  t.folder("game", ROOT, ROOT, 0755);
  t.link("game/scores.txt", "../elsewhere/ranking.txt");
  t.folder("elsewhere", owner, group, mode);
}

// The player's diary, which a link planted by another user leads to: no save may touch it.
void players_diary(Tree& t) {
  t.folder("victim", PLAYER, PLAYER, 0755);
  t.file("victim/diary", "diary\n", PLAYER, PLAYER, 0644);
}
const std::string DIARY_LISTING =
    "victim folder 0755 player:player\n"
    "victim/diary file 0644 player:player \"diary\n\"\n";

struct FolderCase {
  const char* name;
  uid_t saver;
  std::function<bool(Tree&)> make;  // false where this machine cannot make it
  std::string reports;              // the runtime errors the save reported
  std::string after;                // the tree's listing after the save
  bool no_file_growth = false;      // the save runs under `ulimit -f 0`
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderSetUpTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderSetUpTest, SavesOrReportsAndTouchesNothingElse) {
  if (geteuid() != 0) GTEST_SKIP() << "the folders of other users are made by root";
  const FolderCase& c = GetParam();
  Tree tree;
  if (!c.make(tree)) GTEST_SKIP() << "cannot make this set-up here";
  EXPECT_EQ(save_as(c.saver, tree, c.no_file_growth), c.reports);
  EXPECT_EQ(tree.listing(), c.after);
}

const std::string TEN_52 = repeated("52", 10);

INSTANTIATE_TEST_SUITE_P(
    Table, FolderSetUpTest,
    ::testing::Values(
        // A shared installation: root's folder, where the player may write only the ranking.
        FolderCase{"SharedInstallWithThePlayersFile", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0755);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              "",
              "game folder 0755 root:root\n"
              "game/scores.txt file 0644 player:player NEW\n"},
        FolderCase{"SharedInstallWithALongerFile", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0755);
                t.file("game/scores.txt", OLD_FILE + OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              "",
              "game folder 0755 root:root\n"
              "game/scores.txt file 0644 player:player NEW\n"},
        FolderCase{"SharedInstallWithoutAFile", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0755);
                return true;
              },
              TEN_52,
              "game folder 0755 root:root\n"},
        // Links to another user's file at every name a save might use for its temporary file.
        FolderCase{"LinksAtLikelyTemporaryNamesSavedByRoot", ROOT,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                t.folder("elsewhere", OTHER, OTHER, 0755);
                t.file("elsewhere/secret", "secret\n", OTHER, OTHER, 0600);
                for (const char* name : {"scores.txt.tmp", ".scores.txt.tmp", "scores.txt~", "scores.txt.new", "scores.txt.XXXXXX"}) {
                  t.link(std::string("game/") + name, "../elsewhere/secret");
                }
                return true;
              },
              "",
              "elsewhere folder 0755 other:other\n"
              "elsewhere/secret file 0600 other:other \"secret\n\"\n"
              "game folder 0755 player:player\n"
              "game/.scores.txt.tmp link -> ../elsewhere/secret\n"
              "game/scores.txt file 0644 player:player NEW\n"
              "game/scores.txt.XXXXXX link -> ../elsewhere/secret\n"
              "game/scores.txt.new link -> ../elsewhere/secret\n"
              "game/scores.txt.tmp link -> ../elsewhere/secret\n"
              "game/scores.txt~ link -> ../elsewhere/secret\n"},
        FolderCase{"StaleTemporaryFileOfAnotherUser", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, GAMES, 0775);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                t.file("game/scores.txt.tmp", "stale", OTHER, OTHER, 0644);
                return true;
              },
              "",
              "game folder 0775 player:games\n"
              "game/scores.txt file 0644 player:player NEW\n"
              "game/scores.txt.tmp file 0644 other:other \"stale\"\n"},
        FolderCase{"PipeAtTheTemporaryName", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                t.pipe("game/scores.txt.tmp", PLAYER, PLAYER);
                return true;
              },
              "",
              "game folder 0755 player:player\n"
              "game/scores.txt file 0644 player:player NEW\n"
              "game/scores.txt.tmp pipe\n"},
        FolderCase{"PipeAtScoresTxt", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.pipe("game/scores.txt", PLAYER, PLAYER);
                return true;
              },
              TEN_52,
              "game folder 0755 player:player\n"
              "game/scores.txt pipe\n"},
        FolderCase{"LinkToADevice", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.link("game/scores.txt", "/dev/full");
                return true;
              },
              TEN_52,
              "game folder 0755 player:player\n"
              "game/scores.txt link -> /dev/full\n"},
        // A ranking shared by several installations: scores.txt is a link to it, and stays one.
        FolderCase{"LinkToASharedRanking", PLAYER,
              [](Tree& t) {
                link_to_ranking(t, PLAYER, GAMES, 0775);
                t.file("elsewhere/ranking.txt", OLD_FILE, PLAYER, GAMES, 0664);
                return true;
              },
              "",
              "elsewhere folder 0775 player:games\n"
              "elsewhere/ranking.txt file 0664 player:games NEW\n"
              "game folder 0755 root:root\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n"},
        FolderCase{"LinkToARankingInRootsFolder", PLAYER,
              [](Tree& t) {
                link_to_ranking(t, ROOT, ROOT, 0755);
                t.file("elsewhere/ranking.txt", OLD_FILE, PLAYER, PLAYER, 0640);
                return true;
              },
              "",
              "elsewhere folder 0755 root:root\n"
              "elsewhere/ranking.txt file 0640 player:player NEW\n"
              "game folder 0755 root:root\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n"},
        FolderCase{"LinkToARankingYetToBeMade", PLAYER,
              [](Tree& t) {
                link_to_ranking(t, PLAYER, PLAYER, 0755);
                return true;
              },
              "",
              "elsewhere folder 0755 player:player\n"
              "elsewhere/ranking.txt file 0644 player:player NEW\n"
              "game folder 0755 root:root\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n"},
        FolderCase{"LinkIntoAMissingFolder", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.link("game/scores.txt", "../elsewhere/ranking.txt", PLAYER);
                return true;
              },
              TEN_52,
              "game folder 0755 player:player\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n"},
        // In a folder that others may write to, a link is followed only when the player or root made
        // it: one planted by another user is a file the save cannot open, at every step of a chain.
        FolderCase{"PlayersLinkInAFolderAllMayWrite", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0777);
                t.link("game/scores.txt", "../elsewhere/ranking.txt", PLAYER);
                t.folder("elsewhere", PLAYER, PLAYER, 0755);
                t.file("elsewhere/ranking.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              "",
              "elsewhere folder 0755 player:player\n"
              "elsewhere/ranking.txt file 0644 player:player NEW\n"
              "game folder 0777 root:root\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n"},
        FolderCase{"LinkPlantedToThePlayersFile", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0777);
                t.link("game/scores.txt", "../victim/diary", OTHER);
                players_diary(t);
                return true;
              },
              TEN_52,
              "game folder 0777 root:root\n"
              "game/scores.txt link -> ../victim/diary\n" + DIARY_LISTING},
        FolderCase{"LinkPlantedToRootsFileSavedByRoot", ROOT,
              [](Tree& t) {
                t.folder("game", PLAYER, GAMES, 0775);
                t.link("game/scores.txt", "../elsewhere/secret", OTHER);
                t.folder("elsewhere", ROOT, ROOT, 0755);
                t.file("elsewhere/secret", "secret\n", ROOT, ROOT, 0600);
                return true;
              },
              TEN_52,
              "elsewhere folder 0755 root:root\n"
              "elsewhere/secret file 0600 root:root \"secret\n\"\n"
              "game folder 0775 player:games\n"
              "game/scores.txt link -> ../elsewhere/secret\n"},
        FolderCase{"LinkPlantedInAStickyFolder", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 01777);
                t.link("game/scores.txt", "../victim/diary", OTHER);
                players_diary(t);
                return true;
              },
              TEN_52,
              "game folder 1777 root:root\n"
              "game/scores.txt link -> ../victim/diary\n" + DIARY_LISTING},
        FolderCase{"LinkPlantedFurtherAlongAChain", PLAYER,
              [](Tree& t) {
                link_to_ranking(t, ROOT, ROOT, 01777);
                t.link("elsewhere/ranking.txt", "../victim/diary", OTHER);
                players_diary(t);
                return true;
              },
              TEN_52,
              "elsewhere folder 1777 root:root\n"
              "elsewhere/ranking.txt link -> ../victim/diary\n"
              "game folder 0755 root:root\n"
              "game/scores.txt link -> ../elsewhere/ranking.txt\n" + DIARY_LISTING},
        // The folder is another user's own, made in a shared one: its owner may write there.
        FolderCase{"LinkPlantedInAFolderOfAnotherUser", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0755);
                t.link("game/scores.txt", "../shared/other/ranking.txt");
                t.folder("shared", ROOT, ROOT, 01777);
                t.folder("shared/other", OTHER, OTHER, 0755);
                t.link("shared/other/ranking.txt", "../../victim/diary", OTHER);
                players_diary(t);
                return true;
              },
              TEN_52,
              "game folder 0755 root:root\n"
              "game/scores.txt link -> ../shared/other/ranking.txt\n"
              "shared folder 1777 root:root\n"
              "shared/other folder 0755 other:other\n"
              "shared/other/ranking.txt link -> ../../victim/diary\n" + DIARY_LISTING},
        // A sticky folder takes the player's new file but refuses it another user's name: the file,
        // writable by all, is then rewritten in place.
        FolderCase{"StickyFolderWithAWritableFileOfAnotherUser", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 01777);
                t.file("game/scores.txt", OLD_FILE, OTHER, OTHER, 0666);
                return true;
              },
              "",
              "game folder 1777 root:root\n"
              "game/scores.txt file 0666 other:other NEW\n"},
        FolderCase{"StickyFolderWithAReadOnlyFileOfAnotherUser", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 01777);
                t.file("game/scores.txt", OLD_FILE, OTHER, OTHER, 0644);
                return true;
              },
              TEN_52,
              "game folder 1777 root:root\n"
              "game/scores.txt file 0644 other:other OLD\n"},
        // Under `ulimit -f 0` no line can be written: the first failure passes over silently, the
        // other nine are reported, and the old ranking stays whole, in place as through a new file.
        FolderCase{"SharedInstallWithoutRoomToGrow", PLAYER,
              [](Tree& t) {
                t.folder("game", ROOT, ROOT, 0755);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              repeated("57", 9),
              "game folder 0755 root:root\n"
              "game/scores.txt file 0644 player:player OLD\n",
              true},
        FolderCase{"OwnFolderWithoutRoomToGrow", PLAYER,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              repeated("57", 9),
              "game folder 0755 player:player\n"
              "game/scores.txt file 0644 player:player OLD\n",
              true},
        // Another user's file keeps its owner where the saver may give it (root), its group
        // where the saver shares it, and its mode always.
        FolderCase{"AnotherUsersFileSavedByRoot", ROOT,
              [](Tree& t) {
                t.folder("game", PLAYER, PLAYER, 0755);
                t.file("game/scores.txt", OLD_FILE, OTHER, GAMES, 0664);
                return true;
              },
              "",
              "game folder 0755 player:player\n"
              "game/scores.txt file 0664 other:games NEW\n"},
        FolderCase{"GroupFileOfAnotherUserSavedByThePlayer", PLAYER,
              [](Tree& t) {
                t.folder("game", OTHER, GAMES, 0775);
                t.file("game/scores.txt", OLD_FILE, OTHER, GAMES, 0664);
                return true;
              },
              "",
              "game folder 0775 other:games\n"
              "game/scores.txt file 0664 player:games NEW\n"},
        // The first failing line passes over silently; the other nine are reported.
        FolderCase{"FullDisk", PLAYER,
              [](Tree& t) {
                if (!t.small_disk("game", "mode=0755,uid=64001,gid=64001")) return false;
                t.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
                return true;
              },
              repeated("61", 9),
              "game folder 0755 player:player\n"
              "game/scores.txt file 0644 player:player OLD\n"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

const Ranking COPIES_RANKINGS[2] = {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {32767, 20000, -5, 0, 1, 2, 3, 4, 5, 6}};

bool begins_with_a_copys_ranking(const std::string& bytes) {
  return bytes.starts_with(file_of(COPIES_RANKINGS[0])) || bytes.starts_with(file_of(COPIES_RANKINGS[1]));
}

// Whether the ranking in memory is one of the copies'.
bool holds_a_copys_ranking() {
  Ranking held{};
  for (int i = 0; i < 10; ++i) held[i] = high_scores[i];
  return held == COPIES_RANKINGS[0] || held == COPIES_RANKINGS[1];
}

// A copy of the game, as the player in the tree's game folder, saving ranking number `copy` of
// COPIES_RANKINGS `saves` times and loading the ranking again after each save, as a copy starting
// meanwhile would: it must read one of the copies' rankings. Its exit status: 0, or 1 when a save
// reported an error, or 3 when the load found no whole ranking. Ready for its first save, it
// writes a byte to `ready` (if given) and closes it.
pid_t start_copy_saving(const Tree& tree, int copy, int saves, int ready = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!child_run::become(PLAYER, PLAYER) || chdir(tree.path("game").c_str()) != 0) _exit(2);
  headless::reset();
  if (ready >= 0 && (write(ready, "r", 1) != 1 || close(ready) != 0)) _exit(2);
  for (int i = 0; i < saves; ++i) {
    set_ranking(COPIES_RANKINGS[copy]);
    save_scores();
    load_scores();
    if (!holds_a_copys_ranking()) _exit(3);
  }
  _exit(headless::error_log().empty() ? 0 : 1);
}

// Two copies saving at once, both killed at a random moment once they are ready to save (however
// long a busy machine took to start them), round after round: after every round `whole` accepts
// the bytes of scores.txt. Most kills land during a save, and some saves finish.
void kill_two_copies_saving(const Tree& tree, int rounds, const std::function<bool(const std::string&)>& whole) {
  constexpr int SAVES_PER_COPY = 40;
  const fs::path scores = tree.path("game/scores.txt");
  std::mt19937 random(13);
  std::uniform_int_distribution<int> kill_after_us(0, 6000);
  int rounds_killed = 0;
  int rounds_changed = 0;
  int rounds_broken = 0;
  std::string first_broken;
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t copies[2] = {start_copy_saving(tree, 0, SAVES_PER_COPY, ready[1]),
                             start_copy_saving(tree, 1, SAVES_PER_COPY, ready[1])};
    close(ready[1]);
    char bytes_read[2];
    for (size_t got = 0, n = 1; got < sizeof bytes_read && n > 0; got += n) {
      n = std::max<ssize_t>(read(ready[0], bytes_read + got, sizeof bytes_read - got), 0);  // 0: a copy ended early
    }
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(kill_after_us(random)));
    bool killed = false;
    for (const pid_t copy : copies) {
      kill(copy, SIGKILL);
      int status = 0;
      waitpid(copy, &status, 0);
      killed = killed || WIFSIGNALED(status);
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": a save reported an error or left no whole ranking";
      }
    }
    const std::string bytes = read_bytes(scores);
    if (!whole(bytes) && rounds_broken++ == 0) first_broken = "round " + std::to_string(round) + ": \"" + bytes + "\"";
    rounds_killed += killed ? 1 : 0;
    rounds_changed += bytes != OLD_FILE ? 1 : 0;
  }
  EXPECT_EQ(rounds_broken, 0) << "rounds that left no whole ranking, the first " << first_broken;
  EXPECT_GT(rounds_killed, rounds / 2) << "the kills must land while the copies are saving";
  EXPECT_GT(rounds_changed, 0) << "some saves must have completed";
}

// Through a new file put in the old one's place, scores.txt is always one whole ranking.
TEST(RankingSaveConcurrency, TwoCopiesSavingAtOnceAlwaysLeaveAWholeRanking) {
  if (geteuid() != 0) GTEST_SKIP() << "the folders of other users are made by root";
  Tree tree;
  tree.folder("game", PLAYER, PLAYER, 0755);
  tree.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
  kill_two_copies_saving(tree, 200, [](const std::string& bytes) {
    return bytes == OLD_FILE || bytes == file_of(COPIES_RANKINGS[0]) || bytes == file_of(COPIES_RANKINGS[1]);
  });
}

// In place, a copy killed after writing its ranking but before cutting the file to its length
// leaves the end of a longer one after it; the file still begins with one whole ranking, and the
// reader reads no further.
TEST(RankingSaveConcurrency, TwoCopiesSavingInPlaceAtOnceAlwaysLeaveAWholeRankingFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "the folders of other users are made by root";
  Tree tree;
  tree.folder("game", ROOT, ROOT, 0755);
  tree.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
  kill_two_copies_saving(tree, 200, [](const std::string& bytes) {
    return bytes.starts_with(OLD_FILE) || begins_with_a_copys_ranking(bytes);
  });
}

// Left to finish, two copies saving in place at once each find a whole ranking first after every
// save of theirs: one copy's write and cut never come between the other's.
TEST(RankingSaveConcurrency, TwoCopiesSavingInPlaceAtOnceNeverCutEachOthersRanking) {
  if (geteuid() != 0) GTEST_SKIP() << "the folders of other users are made by root";
  constexpr int SAVES_PER_COPY = 2000;
  Tree tree;
  tree.folder("game", ROOT, ROOT, 0755);
  tree.file("game/scores.txt", OLD_FILE, PLAYER, PLAYER, 0644);
  const pid_t copies[2] = {start_copy_saving(tree, 0, SAVES_PER_COPY), start_copy_saving(tree, 1, SAVES_PER_COPY)};
  for (const pid_t copy : copies) {
    int status = 0;
    waitpid(copy, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "1: a save reported an error, 3: a read found no whole ranking";
  }
}

// Another user swaps scores.txt, as fast as they can, between the player's link to the ranking
// and a link of their own to the player's diary, while the player saves again and again (until
// both links have been met, on a busy machine too). Whichever link a save finds, and whenever it
// changes, nothing is written through the other user's.
TEST(RankingSaveRace, LinkSwappedDuringTheSaveIsNeverWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "the folders of other users are made by root";
  constexpr int SAVES = 300;
  constexpr int MOST_SAVES = 5000;
  Tree tree;
  tree.folder("game", ROOT, ROOT, 0777);
  tree.link("game/scores.txt", "../elsewhere/ranking.txt", PLAYER);
  tree.link("game/spare", "../victim/diary", OTHER);
  tree.folder("elsewhere", PLAYER, PLAYER, 0755);
  tree.file("elsewhere/ranking.txt", OLD_FILE, PLAYER, PLAYER, 0644);
  players_diary(tree);
  const std::string names[2] = {tree.path("game/scores.txt"), tree.path("game/spare")};
  const pid_t swapper = fork();
  if (swapper == 0) {
    if (!child_run::become(OTHER, OTHER)) _exit(2);
    while (renameat2(AT_FDCWD, names[0].c_str(), AT_FDCWD, names[1].c_str(), RENAME_EXCHANGE) == 0) {
    }
    _exit(3);
  }
  const std::string report = child_run::report_of([&] {
    if (!child_run::become(PLAYER, PLAYER) || chdir(tree.path("game").c_str()) != 0) return std::string("<cannot play>");
    headless::reset();
    int refused = 0;
    int saved = 0;
    for (int i = 0; i < MOST_SAVES && (i < SAVES || refused == 0 || saved == 0); ++i) {
      const size_t errors_before = headless::error_log().size();
      set_ranking(COPIES_RANKINGS[0]);
      save_scores();
      if (headless::error_log().size() > errors_before) {
        ++refused;
      } else {
        ++saved;
      }
    }
    const std::vector<int>& errors = headless::error_log();
    if (std::any_of(errors.begin(), errors.end(), [](int e) { return e != 52; })) return "other errors: " + errors_text();
    return std::string(refused > 0 ? "some refused" : "none refused") + (saved > 0 ? ", some saved" : ", none saved");
  });
  kill(swapper, SIGKILL);
  int status = 0;
  waitpid(swapper, &status, 0);
  if (!WIFSIGNALED(status)) GTEST_SKIP() << "cannot swap two names here";
  EXPECT_EQ(read_bytes(tree.path("victim/diary")), "diary\n");
  EXPECT_EQ(report, "some refused, some saved") << "the saves must have met both links";
  EXPECT_EQ(read_bytes(tree.path("elsewhere/ranking.txt")), file_of(COPIES_RANKINGS[0]));
}

}  // namespace
