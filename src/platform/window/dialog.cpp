// The error report's Yes/No question: zenity, else xmessage, else the terminal; with no way to
// ask, the answer is No, so the program ends rather than running on unseen.
//
// Dialog programs are started with an argument vector (never through a shell), so the title and
// text reach them as they are, newlines included.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "platform/window/window_runtime.h"

extern char** environ;

namespace {

constexpr int COULD_NOT_ASK = -1;
constexpr int YES_STATUS = 0;
constexpr int NO_STATUS = 1;

// Runs a program and waits for it; its exit status, or COULD_NOT_ASK when it did not run to an end.
int run_and_wait(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);  // toolkit chatter
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return COULD_NOT_ASK;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return COULD_NOT_ASK;
  }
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
  if (!isatty(STDIN_FILENO)) return COULD_NOT_ASK;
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

bool ask_yes_no(const std::string& title, const std::string& text) {
  for (auto ask : {ask_zenity, ask_xmessage, ask_terminal}) {
    const int answer = ask(title, text);
    if (answer != COULD_NOT_ASK) return answer == YES_STATUS;
  }
  return false;
}

}  // namespace win
