// What the running process uses, read from /proc: for the soak run and the benchmarks.
#pragma once

namespace process_usage {

long resident_kb();  // resident memory now
int open_files();    // open file descriptors now

}  // namespace process_usage
