// The program's start and end on the real runtime: the executable's folder becomes the current
// folder, the window opens on the main thread, the game runs on a thread of its own; and the one
// way out that closing the window, Alt+F4, Break and the ending signals all take.
//
// SIGTERM, SIGINT and SIGHUP are blocked in every thread (main blocks them before any thread
// starts, and threads inherit it) and taken by one thread that waits for them, so that the quit
// request runs as ordinary code, not in a signal handler.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/primitives.h"
#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
// How long the game thread gets, after a quit request, to end the program itself and close its files.
constexpr auto QUIT_GRACE = std::chrono::seconds(1);

// NO_QUIT until the first quit request, then the signal that made it (0 for none).
constexpr int NO_QUIT = -1;
std::atomic<int> quit_request{NO_QUIT};

// Assets and scores.txt are found beside the executable, wherever it is started from.
void enter_program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  rt::set_program_name(exe.filename().string());
  std::filesystem::current_path(exe.parent_path(), error);
}

void start_game() {
  std::thread([] {
    pthread_setname_np(pthread_self(), "game");  // for debuggers and bench/measure_window.py
    run_game();
    rt::end_with(0, rt::Ending::Quit);  // run_game does not return; should it, the program ends normally
  }).detach();
}

// The ending signals this program takes: those it was not started with ignored (nohup's SIGHUP
// stays ignored), blocked in the calling thread and in every thread started after.
sigset_t block_end_signals() {
  sigset_t taken;
  sigemptyset(&taken);
  for (const int signal : END_SIGNALS) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) sigaddset(&taken, signal);
  }
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  return taken;
}

// Turns each ending signal into a quit request.
void watch_end_signals(sigset_t signals) {
  std::thread([signals] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) == 0) win::request_quit(signal);
    }
  }).detach();
}

}  // namespace

namespace win {

void request_quit(int signal) {
  int none = NO_QUIT;
  if (!quit_request.compare_exchange_strong(none, signal)) return;  // the first request holds
  close_dialog();  // a question open on the game thread is answered No, and the game thread goes on to the end
  wake_window();
  wake_game();
  // The one watchdog: should the game thread not end the program in time, this thread does.
  std::thread([] {
    std::this_thread::sleep_for(QUIT_GRACE);
    end_now(0);
  }).detach();
}

bool quit_requested() { return quit_request != NO_QUIT; }

void end_now(int code) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the other thread is ending it
  }
  close_audio();
  close_dialog();
  rt::remove_unfinished_save();  // the watchdog may end the program while the game thread saves
  std::fflush(stdout);  // not every stream: a thread reading standard input holds its lock
  std::fflush(stderr);
  const int request = quit_request;
  if (request > 0) {
    // Ended by a signal: the program dies of it, as its starter expects, now that all is closed.
    std::signal(request, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, request);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(request);
    code = 128 + request;  // the shell's status for it, should the signal not end the program
  } else if (request == 0) {
    code = 0;  // the window was closed: a report answered No on the way out is no failure
  }
  std::_Exit(code);  // no static destructors: the other thread may still be using what they free
}

}  // namespace win

void rt::end_process(int code, Ending /*how*/) { win::end_now(code); }

int main(int argc, char** argv) {
  watch_end_signals(block_end_signals());  // before any other thread starts
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with its error instead
  std::signal(SIGPIPE, SIG_IGN);  // so does a write to a closed pipe (a report on stderr, say)
  enter_program_folder();
  // Mesa's software renderer (llvmpipe, where there is no graphics card) wakes a thread for each
  // core to draw a frame; for the one quad of each frame that costs more than it gains. Drawn on
  // the window thread instead, a frame in play costs about half the CPU, and smoothed full screen
  // keeps every frame. A setting of the user's own stands; other drivers ignore it.
  setenv("LP_NUM_THREADS", "0", 0);
  if (!win::open_window(argc, argv)) return 1;  // it has said why
  win::open_audio();
  win::run_window(start_game);
}
