/*
 * Memory use and open descriptors are read from Linux /proc files. The peak can be restarted
 * through clear_refs, so a test can measure one stretch of work.
 */
#include "support/process_usage.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace process_usage {

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  // statm gives the total size and then the resident size, both in pages. With 4096-byte pages
  // each page counts as 4 kB, and an unreadable file gives 0.
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string field;
  long kb = 0;
  while (status >> field) {
    // VmHWM is the resident high-water mark, reported in kB.
    if (field == "VmHWM:") {
      status >> kb;
      return kb;
    }
  }
  return 0;
}

// Writing 5 to clear_refs restarts the resident high-water mark from the current resident size.
void restart_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int open_files() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  // The value -1 separates an unreadable listing from a count.
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count - 3;  // ".", ".." and the listing's own descriptor
}

}  // namespace process_usage
