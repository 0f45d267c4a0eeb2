// The program's start and end on the real runtime: the executable's folder becomes the current
// folder, the window opens on the main thread, the game runs on a thread of its own.
//
// SIGTERM, SIGINT and SIGHUP end the program as quit_program does. They are blocked in every
// thread (main blocks them before any thread starts, and threads inherit it) and taken by one
// thread that waits for them, so that the ending runs as ordinary code, not in a signal handler.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/runtime.h"
#include "platform/window/window_runtime.h"

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
// How long the game thread gets to end the program itself, closing its files, after a signal.
constexpr auto SIGNAL_GRACE = std::chrono::seconds(1);

// The signal that is ending the program, 0 for none.
std::atomic<int> ending_signal{0};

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

// Waits for an ending signal, then asks the game thread to end the program (it does at its next
// runtime call) and takes an open question away from it; ends the program itself if the game
// thread has not done so after a grace period.
void watch_end_signals(sigset_t signals) {
  std::thread([signals] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    ending_signal = signal;
    win::request_quit();
    win::close_dialog();
    std::this_thread::sleep_for(SIGNAL_GRACE);
    win::end_now(0);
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
  if (const int signal = ending_signal) {
    // Ended by a signal: the program dies of it, as its starter expects, now that all is closed.
    std::signal(signal, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal);
    code = 128 + signal;  // the shell's status for it, should the signal not end the program
  }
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
  watch_end_signals(block_end_signals());  // before any other thread starts
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file-size limit fails with its error instead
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
