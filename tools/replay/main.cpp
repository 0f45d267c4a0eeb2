// terravex-replay: start-up and a number of frames of the game on the headless runtime, with keys
// held from a script; writes, when asked, a trace per frame and PNG captures of chosen frames.
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "game/game_state/game_state.h"
#include "game/loading/loading.h"
#include "game/screens/screens.h"
#include "platform/headless/headless.h"
#include "png_io/png_io.h"
#include "replay.h"
#include "trace.h"

namespace fs = std::filesystem;

namespace {

// A failure of the tool itself (not of the game), reported with exit code 1.
struct ToolFailure {
  std::string message;
};

fs::path built_assets() { return fs::read_symlink("/proc/self/exe").parent_path() / "assets"; }

// The current folder of the run, with an `assets` entry naming the asset folder. A temporary
// folder is made when none is given, and removed at the end.
class RunFolder {
 public:
  explicit RunFolder(const replay::Options& options) : previous_(fs::current_path()) {
    if (options.dir.empty()) {
      std::string pattern = (fs::temp_directory_path() / "terravex-replay-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw ToolFailure{"cannot make a temporary folder"};
      temporary_ = pattern;
      dir_ = temporary_;
    } else {
      dir_ = options.dir;
      fs::create_directories(dir_);
    }
    link_assets(options.assets.empty() ? built_assets() : options.assets, !options.assets.empty());
    fs::current_path(dir_);
  }
  ~RunFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    if (!temporary_.empty()) fs::remove_all(temporary_, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

 private:
  // An `assets` entry already in the folder is used as it is, unless other assets were asked for.
  void link_assets(const fs::path& assets, bool asked) {
    const fs::path entry = dir_ / "assets";
    if (fs::exists(fs::symlink_status(entry))) {
      std::error_code ec;
      if (asked && !fs::equivalent(entry, assets, ec)) {
        throw replay::BadArguments{entry.string() + " exists and is not " + assets.string()};
      }
      return;
    }
    fs::create_directory_symlink(assets, entry);
  }

  fs::path dir_;
  fs::path temporary_;
  fs::path previous_;
};

void write_png(const fs::path& dir, int frame, const headless::Frame& picture) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  const fs::path path = dir / name;
  if (!png_io::write(path, {picture.width, picture.height, 4, picture.rgba()})) {
    throw ToolFailure{"cannot write " + path.string()};
  }
}

class Replay {
 public:
  explicit Replay(const replay::Options& options) : options_(options) {
    if (!options.trace.empty() && options.trace != "-") {
      trace_file_.open(options.trace);
      if (!trace_file_) throw ToolFailure{"cannot write " + options.trace.string()};
    }
    if (!options.png_dir.empty()) fs::create_directories(options.png_dir);
  }

  // Runs start-up as frame 0, then the frames; returns the exit code.
  int run() {
    headless::reset();
    headless::set_desktop(options_.desktop_width, options_.desktop_height);
    headless::set_time_of_day(options_.time_of_day);
    headless::answer_errors(options_.answer_yes);
    for (int frame = 0; frame <= options_.frames; ++frame) {
      if (const auto held = options_.keys.find(frame); held != options_.keys.end()) {
        headless::hold_keys(held->second);
      }
      if (!step(frame)) {
        // Every end of the program is one the game means (a key, a load error, No in the error
        // report), so the run counts as complete; the game's own exit code is only reported.
        std::cerr << "program ended in frame " << frame << " (" << ended_.how << ", exit code "
                  << ended_.exit_code << ")\n";
        print_text_screen();
        return 0;
      }
    }
    std::cerr << "ran " << options_.frames << " frames\n";
    return 0;
  }

 private:
  // One frame (start-up for frame 0), its capture and its trace line; false when the program
  // ended in it.
  bool step(int frame) {
    headless::clear_sound_log();
    headless::clear_error_log();
    const int64_t shown_before = headless::frames_displayed();
    bool ended = false;
    try {
      if (frame == 0) {
        init_game();
      } else {
        run_frame();
      }
    } catch (const headless::ProgramEnded& how) {
      ended_ = how;
      ended = true;
    }
    const bool shown = headless::frames_displayed() > shown_before;
    if (shown && options_.png_at.count(frame) != 0) write_png(options_.png_dir, frame, headless::last_frame());
    if (!options_.trace.empty()) write_trace(frame, shown, ended);
    return !ended;
  }

  // The frame's trace line. The frame hash, which takes as long as the frame itself, is made only
  // here.
  void write_trace(int frame, bool shown, bool ended) {
    replay::FrameRecord record;
    record.frame = frame;
    record.sounds = headless::sound_log();
    record.errors = headless::error_log();
    if (shown) {
      const headless::Frame& picture = headless::last_frame();
      record.hash = replay::frame_hash(picture.indices.data(), picture.indices.size(), picture.palette.data());
    }
    record.ended = ended;
    std::ostream& out = options_.trace == "-" ? std::cout : trace_file_;
    out << replay::trace_line(record) << '\n';
    if (!out) throw ToolFailure{"cannot write the trace"};
  }

  void print_text_screen() {
    if (!headless::text_screen_shown()) return;
    for (const std::string& row : headless::text_screen_rows()) {
      const size_t end = row.find_last_not_of(' ');
      if (end != std::string::npos) std::cerr << "| " << row.substr(0, end + 1) << '\n';
    }
  }

  const replay::Options& options_;
  std::ofstream trace_file_;
  headless::ProgramEnded ended_{0, ""};
};

// Paths given on the command line name places seen from where the tool was started, not from
// the run folder.
void make_paths_absolute(replay::Options& options) {
  for (fs::path* path : {&options.assets, &options.dir, &options.png_dir}) {
    if (!path->empty()) *path = fs::absolute(*path);
  }
  if (!options.trace.empty() && options.trace != "-") options.trace = fs::absolute(options.trace);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    replay::Options options = replay::parse_options({argv + 1, argv + argc});
    make_paths_absolute(options);
    RunFolder folder(options);
    Replay run(options);
    return run.run();
  } catch (const replay::HelpAsked&) {
    std::cout << replay::USAGE;
    return 0;
  } catch (const replay::BadArguments& bad) {
    std::cerr << "terravex-replay: " << bad.message << '\n' << replay::USAGE;
    return 2;
  } catch (const ToolFailure& failure) {
    std::cerr << "terravex-replay: " << failure.message << '\n';
    return 1;
  } catch (const std::exception& failure) {
    std::cerr << "terravex-replay: " << failure.what() << '\n';
    return 1;
  }
}
