// The program's start and end on the real runtime: the executable's folder becomes the current
// folder, the window opens on the main thread, the game runs on a thread of its own.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

// Assets and scores.txt are found beside the executable, wherever it is started from.
void enter_program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  rt::set_program_name(exe.filename().string());
  std::filesystem::current_path(exe.parent_path(), error);
}

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void start_game() {
  std::thread([] {
    run_game();
    rt::end_process(0);  // run_game does not return; should it, the program ends normally
  }).detach();
}

}  // namespace

namespace win {

void end_now(int code) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the other thread is ending it
  }
  close_audio();
  close_dialog();
  std::fflush(stdout);  // not every stream: a thread reading standard input holds its lock
  std::fflush(stderr);
  std::_Exit(code);  // no static destructors: the other thread may still be using what they free
}

}  // namespace win

namespace rt {

void end_process(int code) {
  close_all_files();
  win::end_now(code);
}

}  // namespace rt

void quit_program() { rt::end_process(0); }

int main(int argc, char** argv) {
  enter_program_folder();
  if (!win::open_window(argc, argv)) {
    std::fprintf(stderr, "terravex: cannot open a window (is DISPLAY set?)\n");
    return 1;
  }
  win::open_audio();
  rt::set_error_dialog(win::ask_yes_no);
  rt::set_frame_clock({steady_ms, win::sleep_serving});  // a closed window ends the frame wait too
  win::run_window(start_game);
}
