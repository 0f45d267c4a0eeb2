// The command line and the key script of terravex-replay.
#include <charconv>
#include <fstream>
#include <sstream>

#include "replay.h"

namespace replay {

const char* const USAGE =
    "usage: terravex-replay [--assets DIR] [--dir DIR] [--frames N] [--keys FILE] [--time SECONDS]\n"
    "                       [--desktop WxH] [--answer yes|no] [--png DIR --png-at F1,F2,...]\n"
    "                       [--trace FILE|-] [--help]\n"
    "Runs start-up (frame 0) and N frames (default 600) of the game without a window.\n"
    "  --assets DIR     the asset folder (default: the one built beside this tool)\n"
    "  --dir DIR        the run's current folder, with scores.txt (default: a temporary one)\n"
    "  --keys FILE      lines \"FRAME CODE CODE ...\": exactly those keys held from that frame on\n"
    "  --time SECONDS   the time of day, which seeds the random numbers (default 0)\n"
    "  --desktop WxH    the desktop size (default 1024x683: a 448 x 512 screen)\n"
    "  --answer yes|no  the answer to every runtime error report (default yes)\n"
    "  --png DIR --png-at F1,F2,...  the frames presented in those frames, as frame-NNNNNN.png\n"
    "  --trace FILE|-   one JSON line per frame: the game's state, sounds, errors, frame hash\n"
    "Key codes: ESC 27, SPACE 32, a (fire) 97, z (bomb) 122; cursor up 18432, left 19200,\n"
    "right 19712, down 20480 (256 x the PC scan code).\n";

namespace {

// A whole decimal integer within [low, high], or BadArguments naming what it was for.
int parse_int(const std::string& text, const std::string& what, int low, int high) {
  // Parses with std::from_chars, which takes no leading spaces or '+' sign, so " 5" and "+5" are
  // rejected while "-5" and "007" parse and then face the range check.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A number that runs out of int range gives a nonzero ec, and ptr != end catches trailing text,
  // e.g. "12x" stops at 'x' and fails.
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    throw BadArguments{what + ": not a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ": \"" + text + "\""};
  }
  return value;
}

// Takes seconds from 0 up to but not including 86400; "12.5" passes, and so does "12.5 ", because
// the trailing space is skipped and the second read finds nothing.
double parse_seconds(const std::string& text) {
  std::istringstream in(text);
  double value = 0;
  char rest = 0;
  // The read into rest succeeds only if a non-space character follows the number, so "12.5s" is
  // rejected.
  if (!(in >> value) || in >> rest || value < 0 || value >= 86400) {
    throw BadArguments{"--time: not a time of day in seconds (0 to below 86400): \"" + text + "\""};
  }
  return value;
}

// Splits at the first 'x', so "1024x683" gives 1024 by 683, and "1024x683x2" fails because "683x2"
// is not a whole number.
void parse_desktop(const std::string& text, Options& options) {
  const size_t x = text.find('x');
  if (x == std::string::npos) throw BadArguments{"--desktop: expected WxH, got \"" + text + "\""};
  options.desktop_width = parse_int(text.substr(0, x), "--desktop width", 1, 100000);
  options.desktop_height = parse_int(text.substr(x + 1), "--desktop height", 1, 100000);
}

// Collects the numbers into a set, so "5,5,3" becomes {3,5}. Frame 0 is not allowed. "1,,2" fails
// on the empty item. A trailing comma, as in "1,2,", yields no extra item and passes.
std::set<int> parse_frame_list(const std::string& text) {
  std::set<int> result;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) result.insert(parse_int(item, "--png-at", 1, 1 << 30));
  if (result.empty()) throw BadArguments{"--png-at: no frame numbers"};
  return result;
}

std::map<int, std::vector<int>> read_key_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw BadArguments{"--keys: cannot read \"" + path + "\""};
  return parse_key_script(in);
}

}  // namespace

// Builds a map from frame to the codes held from that frame on, in frame order whatever the order
// of the lines. A line with a frame and no codes maps to an empty list, meaning no keys are held.
std::map<int, std::vector<int>> parse_key_script(std::istream& in) {
  std::map<int, std::vector<int>> keys;
  std::string line;
  // number counts every line, blank ones included, so error messages point at the real line of the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;  // blank or comment only
    const std::string where = "key script line " + std::to_string(number);
    const int frame = parse_int(word, where + ": frame", 0, 1 << 30);
    // This is checked before keys[frame], which would otherwise create the entry and hide the
    // duplicate.
    if (keys.count(frame) != 0) throw BadArguments{where + ": frame " + word + " given twice"};
    std::vector<int>& codes = keys[frame];
    while (words >> word) codes.push_back(parse_int(word, where + ": key code", 1, 65535));
  }
  return keys;
}

// Every flag but --help takes the next argument as its value. A repeated flag overrides the
// earlier one; a second --keys replaces the whole map.
Options parse_options(const std::vector<std::string>& args) {
  Options options;
  bool png_at_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help") throw HelpAsked{};
    // An unknown flag in last place is reported here. Elsewhere it takes the next argument as its
    // value and fails below as unknown.
    if (i + 1 >= args.size()) throw BadArguments{"unknown option or missing value: " + flag};
    const std::string& value = args[++i];
    if (flag == "--assets") {
      options.assets = value;
    } else if (flag == "--dir") {
      options.dir = value;
    } else if (flag == "--frames") {
      options.frames = parse_int(value, "--frames", 0, 1 << 30);
    } else if (flag == "--keys") {
      options.keys = read_key_file(value);
    } else if (flag == "--time") {
      options.time_of_day = parse_seconds(value);
    } else if (flag == "--desktop") {
      parse_desktop(value, options);
    } else if (flag == "--answer") {
      if (value != "yes" && value != "no") throw BadArguments{"--answer: yes or no, got \"" + value + "\""};
      options.answer_yes = value == "yes";
    } else if (flag == "--png") {
      options.png_dir = value;
    } else if (flag == "--png-at") {
      options.png_at = parse_frame_list(value);
      png_at_given = true;
    } else if (flag == "--trace") {
      options.trace = value;
    } else {
      throw BadArguments{"unknown option: " + flag};
    }
  }
  // Needs both --png and --png-at, or neither. --png without --png-at makes true != false and
  // throws, and an empty --png value counts as no --png.
  if (options.png_dir.empty() != !png_at_given) throw BadArguments{"--png and --png-at go together"};
  return options;
}

}  // namespace replay
