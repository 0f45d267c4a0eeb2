// Opening an asset for reading without trusting what stands at its path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/decoders.h"

namespace rt {

FilePtr open_regular_file(const std::string& path) {
  // Non-blocking, so that opening a pipe does not wait for a writer; on a regular file the flag
  // changes nothing.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return FilePtr(file);
}

}  // namespace rt
