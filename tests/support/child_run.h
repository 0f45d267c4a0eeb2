// Running a piece of a test in a child process: one that may hang, crash or change who it runs as
// ends there, and the test reads what it reported.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace child_run {

// Runs `body` in a fork of this process and gives the text it returned. When the child does not
// end within `timeout` it is killed and the text is "<no end within N ms>"; when it crashes,
// "<ended by signal N>"; when `body` throws, "<exception: what>".
std::string report_of(const std::function<std::string()>& body,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

// In a child: from now on runs as this user, with this group and the groups given besides
// (false when refused).
bool become(uid_t user, gid_t group, const std::vector<gid_t>& groups = {});

}  // namespace child_run
