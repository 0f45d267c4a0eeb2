#include "platform/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

int open_regular(const std::string& path, int flags) { return open_regular_at(AT_FDCWD, path, flags); }

int open_regular_at(int folder, const std::string& name, int flags) {
  struct stat st {};
  const int follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
  if (fstatat(folder, name.c_str(), &st, follow) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // Non-blocking, so that a pipe put in the file's place does not wait for a writer; on a regular
  // file the flag changes nothing.
  const int fd = openat(folder, name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

FilePtr open_regular_file(const std::string& path) {
  const int fd = open_regular(path, O_RDONLY);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return FilePtr(file);
}

}  // namespace rt
