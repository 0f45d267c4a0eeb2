/*
 * report_of forks. The child runs the body, writes the text it returns into a pipe and leaves with
 * _exit. The parent reads the pipe with poll against one deadline until the child closes its end,
 * kills the child if that does not happen in time, then reaps it and turns its fate into the
 * returned text. become is meant for the child, to change the identity it runs under.
 */
#include "support/child_run.h"

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace child_run {

std::string report_of(const std::function<std::string()>& body, std::chrono::milliseconds timeout) {
  int channel[2];
  if (pipe(channel) != 0) return "<no pipe>";
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string report;
    try {
      report = body();
    } catch (const std::exception& e) {
      report = std::string("<exception: ") + e.what() + ">";  // never back into the test program
    } catch (...) {
      report = "<exception>";
    }
    for (size_t done = 0; done < report.size();) {
      const ssize_t n = write(channel[1], report.data() + done, report.size() - done);
      // _exit skips the atexit handlers and stdio flushing that the child shares with the test
      // program.
      if (n <= 0) _exit(1);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  const auto until = std::chrono::steady_clock::now() + timeout;
  // If the fork failed, the read loop is skipped. The pipe is still closed before the "<no fork>"
  // report is returned.
  bool ended = child < 0;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd wait{channel[0], POLLIN, 0};
    // The wait is the time left until the one deadline, so reads spread over several chunks share
    // a single timeout. Poll failing or timing out ends the loop with ended still false.
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(channel[0], buffer, sizeof buffer);
    if (n > 0) report.append(buffer, static_cast<size_t>(n));
    ended = n <= 0;  // the child closed its end: it has ended
  }
  close(channel[0]);
  if (child < 0) return "<no fork>";
  // waitpid then reaps the child in both cases, so no zombie is left behind.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ended) return "<no end within " + std::to_string(timeout.count()) + " ms>";
  // A child that was not killed by a signal returns whatever text was read, whatever its exit
  // status.
  if (WIFSIGNALED(status)) return "<ended by signal " + std::to_string(WTERMSIG(status)) + ">";
  return report;
}

bool become(uid_t user, gid_t group, const std::vector<gid_t>& groups) {
  // Supplementary groups and the group are changed before the user. Once a process gives up a
  // privileged user ID it can no longer change its groups. The && chain stops at the first step
  // that is refused.
  return setgroups(groups.size(), groups.data()) == 0 && setgid(group) == 0 && setuid(user) == 0;
}

}  // namespace child_run
