// What the running process uses, read from /proc: for the soak run, the benchmarks and the tests
// of memory bounds.
#pragma once

namespace process_usage {

long resident_kb();       // resident memory now
long peak_resident_kb();  // the most resident memory since the start, or since restart_peak
void restart_peak();      // the peak starts again from the resident memory now
int open_files();         // open file descriptors now

}  // namespace process_usage
