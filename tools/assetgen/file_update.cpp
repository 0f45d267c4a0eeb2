#include "file_update.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace assetgen {

namespace {

// A file descriptor, closed when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// The error of the last failed call, with what was being done and to which file.
std::runtime_error failure(const std::string& doing, const std::string& path) {
  return std::runtime_error(doing + " " + path + ": " + std::strerror(errno));
}

// The first `size` bytes of the file; fewer when it is shorter.
std::vector<uint8_t> read_start(int fd, size_t size) {
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes.data() + got, size - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool is_regular_of_size(const struct stat& st, size_t size) { return S_ISREG(st.st_mode) && size_t(st.st_size) == size; }

// True when a regular file, not a link to one, stands at `path` and holds exactly `bytes`.
bool holds(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Anything but a regular file of the right size is not opened at all: opening a device may
  // act, and opening a pipe may wait.
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !is_regular_of_size(st, bytes.size())) return false;
  // The same again on what was opened, in case something else was put there meanwhile.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.fd >= 0 && ::fstat(file.fd, &st) == 0 && is_regular_of_size(st, bytes.size()) &&
         read_start(file.fd, bytes.size()) == bytes;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`, which replaces a link
// there rather than writing where it points.
void replace(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path target(path);
  // Named after this process, so that two generators at once never share one; one left behind
  // by a killed run is removed first.
  const std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".new-" + std::to_string(::getpid()))).string();
  ::unlink(temporary.c_str());
  {
    const Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd < 0) throw failure("cannot create", temporary);
    if (!write_all(out.fd, bytes)) {
      const std::runtime_error error = failure("cannot write", temporary);
      ::unlink(temporary.c_str());
      throw error;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::runtime_error error = errno == EISDIR
                                         ? std::runtime_error(path + " is a folder: move it away and build again")
                                         : failure("cannot replace", path);
    ::unlink(temporary.c_str());
    throw error;
  }
}

}  // namespace

std::vector<uint8_t> encode_in_memory(const std::function<void(const std::string& path)>& write) {
  const Descriptor memory(::memfd_create("assetgen", MFD_CLOEXEC));
  if (memory.fd < 0) throw failure("cannot make", "an in-memory file");
  write("/proc/self/fd/" + std::to_string(memory.fd));
  struct stat st {};
  if (::fstat(memory.fd, &st) != 0) throw failure("cannot measure", "an in-memory file");
  return read_start(memory.fd, size_t(st.st_size));
}

bool update_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (holds(path, bytes)) return false;
  replace(path, bytes);
  return true;
}

}  // namespace assetgen
