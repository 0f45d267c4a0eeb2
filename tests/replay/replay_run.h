// terravex-replay run as a child process, as a person runs it: its exit code, what it printed,
// the most memory it held and the processor time it took.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace replay_run {

struct Result {
  int exit_code;  // -1 when it was killed by a signal or had not ended within the time allowed
  std::string out;
  std::string err;
  long peak_kb;        // its peak resident memory, as the kernel counts it
  double cpu_seconds;  // its processor time, user and system: unlike the time on the clock, much
                       // the same on a machine busy with other work
};

// Runs the tool with these arguments, standard input empty and its output kept in files in
// `scratch`; a run still going after `allowed` is killed.
Result run(const std::vector<std::string>& args, const std::filesystem::path& scratch,
           std::chrono::seconds allowed = std::chrono::seconds(60));

}  // namespace replay_run
