// Runs the game on the headless runtime, in a private folder, for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace harness {

// A fresh current folder for one test, holding an `assets` link to the generated asset set
// (or to another folder), so that start-up reads the assets and writes scores.txt there.
class GameFolder {
 public:
  explicit GameFolder(const std::filesystem::path& assets = generated_assets());
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // Makes `assets` a copy of the generated set without the files named (for a folder made
  // without an assets link).
  void copy_assets_without(const std::vector<std::string>& left_out) const;
  // Makes `assets` a copy of the generated set with these bytes as its course file.
  void copy_assets_with_course(const std::string& course) const;
  static std::filesystem::path generated_assets();  // build/assets

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// Resets the headless runtime and the shared state, then runs start-up (init_game).
// Returns false when the program ended during start-up (the load-error screen, a No answer).
bool boot();
// Runs start-up on the runtime and shared state as the caller left them; false as for boot.
bool run_startup();
// Runs n frames: update_game then draw_game. Returns false if the program ended.
bool run_frames(int n);

}  // namespace harness
