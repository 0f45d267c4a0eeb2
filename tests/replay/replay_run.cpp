#include "replay_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/file_bytes.h"

namespace replay_run {
namespace {

// Starts the tool in a child with its output sent to the two files; -1 when it cannot.
//
// By fork, not by posix_spawn: a child that shares the test's memory until exec (as posix_spawn's
// does) inherits the test's whole peak into its own, while a forked child starts from the test's
// memory as it is now, a few megabytes.
pid_t start(const std::vector<std::string>& args, const std::filesystem::path& out, const std::filesystem::path& err) {
  std::vector<std::string> words = {TERRAVEX_REPLAY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in_fd >= 0 && out_fd >= 0 && err_fd >= 0 && dup2(in_fd, 0) == 0 && dup2(out_fd, 1) == 1 && dup2(err_fd, 2) == 2) {
    execv(TERRAVEX_REPLAY, argv.data());
  }
  _exit(127);
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
double cpu_seconds(const rusage& usage) { return seconds(usage.ru_utime) + seconds(usage.ru_stime); }

}  // namespace

Result run(const std::vector<std::string>& args, const std::filesystem::path& scratch, std::chrono::seconds allowed) {
  const std::filesystem::path out = scratch / "out.txt", err = scratch / "err.txt";
  const pid_t pid = start(args, out, err);
  if (pid < 0) return {-1, "", "cannot start " TERRAVEX_REPLAY, 0, 0};

  // Polled, so that a run that hangs is ended rather than waited for.
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      const std::string killed = "\n(killed: still running after the time allowed)";
      return {-1, file_bytes::read(out), file_bytes::read(err) + killed, usage.ru_maxrss, cpu_seconds(usage)};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, file_bytes::read(out), file_bytes::read(err), usage.ru_maxrss,
          cpu_seconds(usage)};
}

}  // namespace replay_run
