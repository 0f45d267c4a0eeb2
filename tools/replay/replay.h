// terravex-replay: runs the game on the headless runtime from a key script and records what
// happened, frame by frame, so that any run can be reproduced exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace replay {

struct Options {
  std::filesystem::path assets;     // empty: the asset set built beside the tool
  std::filesystem::path dir;        // empty: a new temporary folder, removed afterwards
  int frames = 600;
  std::map<int, std::vector<int>> keys;  // from frame k's update on, exactly these codes are held
  double time_of_day = 0;
  int desktop_width = 1024;
  int desktop_height = 683;
  bool answer_yes = true;
  std::filesystem::path png_dir;
  std::set<int> png_at;
  std::filesystem::path trace;      // "-" for standard output
};

// Thrown for a bad command line or key script; the text says what is wrong.
struct BadArguments {
  std::string message;
};

// Thrown for --help.
struct HelpAsked {};

Options parse_options(const std::vector<std::string>& args);
std::map<int, std::vector<int>> parse_key_script(std::istream& in);
extern const char* const USAGE;

// A 64-bit hash of a presented picture, as 16 hex digits: of its RGBA bytes, or, the same value,
// of its indices through their palette (0xAARRGGBB colours), which needs no RGBA copy.
std::string frame_hash(const std::vector<uint8_t>& rgba);
std::string frame_hash(const uint8_t* indices, size_t count, const uint32_t* palette);

}  // namespace replay
