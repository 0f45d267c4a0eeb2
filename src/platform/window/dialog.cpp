// The error report's Yes/No question: zenity, else xmessage, else the terminal; with no way to
// ask, the report goes to standard error and the answer is No, so the program ends rather than
// running on unseen.
//
// Dialog programs are started with an argument vector (never through a shell), so the title and
// text reach them as they are, newlines included. A dialog never outlives the game: it is closed
// when the program ends, and told to end by the system should the game die first.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window_runtime.h"

extern char** environ;

namespace {

constexpr int COULD_NOT_ASK = -1;
constexpr int YES_STATUS = 0;
constexpr int NO_STATUS = 1;
constexpr int NOT_STARTED = 127;  // the exit status of a dialog program that could not be run

// The dialog program on the screen (0 for none), and whether the program is ending: a program
// that ends takes its question along, and asks no new one meanwhile. Both under one mutex, so that
// a dialog is either never started or known to close_dialog.
std::mutex dialog_mutex;
pid_t asking = 0;
bool ending = false;

// A program's file, found on the search path as a shell finds it; "" when there is none.
std::string find_program(const std::string& name) {
  const char* search = std::getenv("PATH");
  const std::string path = search != nullptr ? search : "/usr/bin:/bin";
  for (size_t start = 0;;) {
    const size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end - start);  // to the end after the last colon
    const std::string file = (folder.empty() ? "." : folder) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

// The new process, from fork to exec, makes only calls that are safe there. The death signal comes
// when the thread that started it ends: the game thread, which lasts as long as the program. The
// dialog gets back what the game changed for itself: the blocked signals, the ignored SIGXFSZ and SIGPIPE.
[[noreturn]] void become_dialog(const char* file, char* const argv[], pid_t game) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != game) _exit(NOT_STARTED);  // the game died before it could be told
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGXFSZ, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) dup2(quiet, STDERR_FILENO);  // toolkit chatter
  execve(file, argv, environ);
  _exit(NOT_STARTED);
}

// Starts a dialog program; 0 when it could not start or the program is ending.
pid_t start_dialog(const std::vector<std::string>& args) {
  const std::string file = find_program(args[0]);
  if (file.empty()) return 0;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t game = getpid();
  std::lock_guard lock(dialog_mutex);
  if (ending) return 0;
  const pid_t child = fork();
  if (child == 0) become_dialog(file.c_str(), argv.data(), game);
  asking = child > 0 ? child : 0;
  return asking;
}

bool program_ending() {
  std::lock_guard lock(dialog_mutex);
  return ending;
}

// Waits for the dialog to end and reaps it; false when waiting failed. It is forgotten as the
// asking dialog before it is reaped, so close_dialog never signals a process id given out again.
bool wait_for_dialog(pid_t child, int& status) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return false;
  }
  {
    std::lock_guard lock(dialog_mutex);
    asking = 0;
  }
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Runs a dialog program and waits for it; its exit status, or COULD_NOT_ASK when it did not run to an end.
int run_and_wait(const std::vector<std::string>& args) {
  const pid_t child = start_dialog(args);
  int status = 0;
  if (child == 0 || !wait_for_dialog(child, status)) return COULD_NOT_ASK;
  return WIFEXITED(status) ? WEXITSTATUS(status) : COULD_NOT_ASK;
}

// A dialog program's answer: Yes or No, or COULD_NOT_ASK for anything else (not installed, no display).
int answer_of(int status) { return status == YES_STATUS || status == NO_STATUS ? status : COULD_NOT_ASK; }

int ask_zenity(const std::string& title, const std::string& text) {
  std::vector<std::string> args = {"zenity", "--question", "--no-markup", "--title=" + title, "--text=" + text};
  if (const unsigned long window = win::window_id()) {
    args.insert(args.end(), {"--modal", "--attach=" + std::to_string(window)});
  }
  return answer_of(run_and_wait(args));
}

int ask_xmessage(const std::string& title, const std::string& text) {
  return answer_of(run_and_wait(
      {"xmessage", "-center", "-title", title, "-buttons", "Yes:0,No:1", "-default", "Yes", text}));
}

int ask_terminal(const std::string& title, const std::string& text) {
  if (!isatty(STDIN_FILENO) || program_ending()) return COULD_NOT_ASK;
  std::string line;
  for (;;) {
    std::cerr << title << "\n" << text << " [y/n] " << std::flush;
    if (!std::getline(std::cin, line)) return COULD_NOT_ASK;
    if (line == "y" || line == "Y") return YES_STATUS;
    if (line == "n" || line == "N") return NO_STATUS;
  }
}

}  // namespace

namespace win {

void close_dialog() {
  std::lock_guard lock(dialog_mutex);
  ending = true;
  if (asking != 0) kill(asking, SIGTERM);
}

bool ask_yes_no(const std::string& title, const std::string& text) {
  for (auto ask : {ask_zenity, ask_xmessage, ask_terminal}) {
    const int answer = ask(title, text);
    if (answer != COULD_NOT_ASK) return answer == YES_STATUS;
  }
  // Nobody to ask (unless the question was taken away because the program is ending): the report
  // is still told.
  if (!program_ending()) std::cerr << title << "\n" << text << std::endl;
  return false;
}

}  // namespace win
