#include "game_harness.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"

namespace fs = std::filesystem;

namespace harness {

// The path is computed once, from the folder current at the first call, and cached in the static.
// Later calls return the same path even after the current folder has changed.
fs::path GameFolder::generated_assets() {
  // Tests run from the build folder, where the build writes the asset set.
  static const fs::path assets = fs::current_path() / "assets";
  return assets;
}

GameFolder::GameFolder(const fs::path& assets) : previous_(fs::current_path()) {
  // mkdtemp replaces the XXXXXX in place, so the string holds the new folder's name afterwards.
  std::string pattern = (fs::temp_directory_path() / "terravex-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder");
  dir_ = pattern;
  if (!assets.empty()) fs::create_directory_symlink(assets, dir_ / "assets");
  // The cached path must be fixed before the current folder changes on the next line. Otherwise a
  // first call from inside the test folder would point into it.
  generated_assets();  // found from the build folder, before leaving it
  fs::current_path(dir_);
}

GameFolder::~GameFolder() {
  // The old folder is restored before deleting, so the process is not left in a removed directory.
  fs::current_path(previous_);
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(dir_, ignored);
}

void GameFolder::copy_assets_without(const std::vector<std::string>& left_out) const {
  const fs::path copy = dir_ / "assets";
  fs::copy(generated_assets(), copy, fs::copy_options::recursive);
  // Removing a name that is not in the set is not an error, so unknown names are passed over.
  for (const std::string& name : left_out) fs::remove(copy / name);
}

void GameFolder::copy_assets_with_course(const std::string& course) const {
  copy_assets_without({"game-data.bin"});
  std::ofstream(dir_ / "assets" / "game-data.bin", std::ios::binary) << course;
}

bool boot() {
  headless::reset();
  return run_startup();
}

// The headless runtime ends the program by throwing ProgramEnded. Catching it here turns the end
// of the program into a false result.
bool run_startup() {
  try {
    init_game();
  } catch (const headless::ProgramEnded&) {
    return false;
  }
  return true;
}

bool run_frames(int n) {
  try {
    // Frames stop at the first one that ends the program, so later frames are not run.
    for (int i = 0; i < n; ++i) run_frame();
  } catch (const headless::ProgramEnded&) {
    return false;
  }
  return true;
}

}  // namespace harness
