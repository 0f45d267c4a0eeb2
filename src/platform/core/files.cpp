// Files by number: byte-mode reads of the course file, number reading and line writing of the
// score file. Failures raise runtime errors; the failed operation then does nothing.
//
// Writing never touches the target until the end: the lines go to a temporary file beside it, and
// close_file puts that file in the target's place only when every write succeeded. A failure on
// the way (a full disk) therefore leaves the old file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

constexpr int BAD_FILE_NUMBER = 52;
constexpr int FILE_NOT_FOUND = 53;
constexpr int BAD_FILE_MODE = 54;
constexpr int FILE_ALREADY_OPEN = 55;
constexpr int DEVICE_IO_ERROR = 57;
constexpr int DISK_FULL = 61;
constexpr int INPUT_PAST_END = 62;
constexpr int OVERFLOW_ERROR = 6;
constexpr int PERMISSION_DENIED = 70;
constexpr int MAX_FILE_NUMBER = 255;
constexpr char END_OF_FILE_MARK = 26;

enum class Mode { Binary, Input, Output };

struct OpenFile {
  Mode mode = Mode::Binary;
  int fd = -1;
  std::string text;       // Input: the file's bytes up to the first end-of-file mark
  size_t read_pos = 0;    // Input: where the next number starts
  std::string target;     // Output: the file the finished save replaces
  std::string temporary;  // Output: where the lines are written meanwhile
  bool write_failed = false;
};

std::map<int, OpenFile> files;

OpenFile opened(Mode mode, int fd) {
  OpenFile f;
  f.mode = mode;
  f.fd = fd;
  return f;
}

// The runtime error for a failed write.
int write_error(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return PERMISSION_DENIED;
    default:
      return DEVICE_IO_ERROR;
  }
}

// Opens a path that is not a folder; -1 (errno set) when it cannot.
int open_regular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Writes all of `data`; 0, or the errno of the failure.
int write_all(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

bool read_all(int fd, std::string& out) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// A number that can be opened: in range and not in use. Raises the error otherwise.
bool number_free(int number, Where where) {
  if (number < 1 || number > MAX_FILE_NUMBER) {
    raise_error(BAD_FILE_NUMBER, where);
    return false;
  }
  if (files.count(number) != 0) {
    raise_error(FILE_ALREADY_OPEN, where);
    return false;
  }
  return true;
}

// The open file of that number in that mode, or nullptr after raising error 52 (not open) or 54.
OpenFile* file_in_mode(int number, std::initializer_list<Mode> modes, Where where) {
  const auto found = files.find(number);
  if (found == files.end()) {
    raise_error(BAD_FILE_NUMBER, where);
    return nullptr;
  }
  if (std::find(modes.begin(), modes.end(), found->second.mode) == modes.end()) {
    raise_error(BAD_FILE_MODE, where);
    return nullptr;
  }
  return &found->second;
}

constexpr std::initializer_list<Mode> ANY_MODE = {Mode::Binary, Mode::Input, Mode::Output};

bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_separator(char c) { return c == ',' || is_line_end(c); }

// Passes over the rest of an item: everything up to and including its separator (a comma or a
// line end of CR, LF, CR LF or LF CR), or up to a space followed by neither a separator nor a space.
void skip_rest_of_item(const std::string& s, size_t& pos) {
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == ',') return;
    if (is_line_end(c)) {
      if (pos < s.size() && is_line_end(s[pos]) && s[pos] != c) ++pos;
      return;
    }
    if (c == ' ' && pos < s.size() && !is_separator(s[pos]) && s[pos] != ' ') return;
  }
}

enum class NumberRead { Read, EndOfFile, OutOfRange };

// The next number of a text: spaces before it passed over, an optional sign and the digits,
// the rest of the item passed over. An item without digits reads as 0.
NumberRead read_number(const std::string& s, size_t& pos, int16_t& value) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (pos >= s.size()) return NumberRead::EndOfFile;
  const bool negative = s[pos] == '-';
  if (s[pos] == '-' || s[pos] == '+') ++pos;
  long magnitude = 0;
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
    magnitude = std::min(magnitude * 10 + (s[pos] - '0'), 1000000L);  // far enough past 16 bits
  }
  skip_rest_of_item(s, pos);
  const long v = negative ? -magnitude : magnitude;
  if (v < INT16_MIN || v > INT16_MAX) return NumberRead::OutOfRange;
  value = static_cast<int16_t>(v);
  return NumberRead::Read;
}

// Ends a save: the temporary file replaces the target when every step succeeded, else it goes and
// the target stays as it was. Gives 0 or the errno of the failed step.
int finish_output(OpenFile& f) {
  int err = 0;
  if (::fsync(f.fd) != 0 && errno != EINVAL) err = errno;  // EINVAL: a file that needs no syncing
  if (::close(f.fd) != 0 && err == 0) err = errno;
  if (!f.write_failed && err == 0) {
    if (std::rename(f.temporary.c_str(), f.target.c_str()) == 0) return 0;
    err = errno;
  }
  ::unlink(f.temporary.c_str());
  return err;
}

}  // namespace

void close_all_files() {
  while (!files.empty()) close_file(files.begin()->first);
}

}  // namespace rt

using rt::files;
using rt::OpenFile;

int free_file_number() {
  int number = 1;
  while (files.count(number) != 0) ++number;
  return number;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void open_file_binary(const std::string& path, int number, Where where) {
  if (!rt::number_free(number, where)) return;
  // Read and write, creating a missing file; else read only; else write only.
  int fd = rt::open_regular(path, O_RDWR | O_CREAT);
  if (fd < 0) fd = rt::open_regular(path, O_RDONLY);
  if (fd < 0) fd = rt::open_regular(path, O_WRONLY);
  if (fd < 0) {
    raise_error(rt::PERMISSION_DENIED, where);
    return;
  }
  files[number] = rt::opened(rt::Mode::Binary, fd);
}

void open_file_input(const std::string& path, int number, Where where) {
  if (!rt::number_free(number, where)) return;
  const int fd = rt::open_regular(path, O_RDONLY);
  if (fd < 0) {
    raise_error(errno == ENOENT ? rt::FILE_NOT_FOUND : rt::PERMISSION_DENIED, where);
    return;
  }
  OpenFile f = rt::opened(rt::Mode::Input, fd);
  if (!rt::read_all(fd, f.text)) {
    ::close(fd);
    raise_error(rt::DEVICE_IO_ERROR, where);
    return;
  }
  f.text.resize(std::min(f.text.size(), f.text.find(rt::END_OF_FILE_MARK)));  // the mark ends the file
  files[number] = std::move(f);
}

void open_file_output(const std::string& path, int number, Where where) {
  if (!rt::number_free(number, where)) return;
  // The target must take writing (a read-only file or a folder does not), but it is not emptied:
  // the lines go to the temporary file first.
  struct stat target {};
  const int probe = rt::open_regular(path, O_WRONLY);
  const bool exists = probe >= 0;
  if (exists) {
    fstat(probe, &target);
    ::close(probe);
  } else if (errno != ENOENT) {
    raise_error(rt::PERMISSION_DENIED, where);
    return;
  }
  const std::string temporary = path + ".tmp";
  const int fd = rt::open_regular(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    raise_error(rt::PERMISSION_DENIED, where);
    return;
  }
  struct stat made {};
  if (exists && fstat(fd, &made) == 0 && S_ISREG(made.st_mode)) {
    fchmod(fd, target.st_mode & 07777);  // the new file keeps the old one's permissions
  }
  OpenFile f = rt::opened(rt::Mode::Output, fd);
  f.target = path;
  f.temporary = temporary;
  files[number] = std::move(f);
}

int32_t file_length(int number, Where where) {
  const OpenFile* f = rt::file_in_mode(number, rt::ANY_MODE, where);
  struct stat st {};
  if (f == nullptr || fstat(f->fd, &st) != 0) return 0;
  return static_cast<int32_t>(st.st_size);
}

void get_string_from_file(int number, std::string& text, Where where) {
  const OpenFile* f = rt::file_in_mode(number, {rt::Mode::Binary}, where);
  if (f == nullptr) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::read(f->fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the file: the rest of text stays as it was
    done += static_cast<size_t>(n);
  }
}

int16_t input_number_from_file(int number, Where where) {
  OpenFile* f = rt::file_in_mode(number, {rt::Mode::Input}, where);
  if (f == nullptr) return 0;
  int16_t value = 0;
  switch (rt::read_number(f->text, f->read_pos, value)) {
    case rt::NumberRead::Read:
      return value;
    case rt::NumberRead::EndOfFile:
      raise_error(rt::INPUT_PAST_END, where);
      return 0;
    case rt::NumberRead::OutOfRange:
      raise_error(rt::OVERFLOW_ERROR, where);
      return 0;
  }
  return 0;
}

void print_to_file(int number, const std::string& text, Where where) {
  OpenFile* f = rt::file_in_mode(number, {rt::Mode::Output}, where);
  if (f == nullptr) return;
  const int err = rt::write_all(f->fd, text + " \r\n");
  if (err != 0) {
    f->write_failed = true;
    raise_error(rt::write_error(err), where);
  }
}

void close_file(int number, Where where) {
  const auto found = files.find(number);
  if (found == files.end()) return;
  OpenFile f = std::move(found->second);
  files.erase(found);
  if (f.mode != rt::Mode::Output) {
    ::close(f.fd);
    return;
  }
  const bool already_reported = f.write_failed;
  const int err = rt::finish_output(f);
  if (err != 0 && !already_reported) raise_error(rt::write_error(err), where);
}
