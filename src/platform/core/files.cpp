// Files by number: byte-mode reads of the course file, number reading and line writing of the
// score file. Failures raise runtime errors; the failed operation then does nothing.
//
// Only regular files are opened: a folder, a pipe or a device is refused before anything could
// block on it or act on its opening.
//
// Writing never touches the target until the end: the lines go to a temporary file of our own
// beside it (beside the file a link at the path leads to: the link stays), and close_file puts
// that file in the target's place only when every write succeeded. A failure on the way (a full
// disk) or a kill therefore leaves the old file whole. Where the folder takes no new file, or
// refuses the new one the target's name, the lines are kept until close_file and written over the
// target in one go, so that a write that fails leaves it whole there too.
//
// A link at the path is followed only where no one but the player (and root) may have put it, or
// where the player or root made it; another user's link in a folder they may write is treated as
// a file that cannot be opened for writing.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "platform/core/regular_file.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

namespace rt {
namespace {

constexpr int MAX_FILE_NUMBER = 255;
constexpr char END_OF_FILE_MARK = 26;

// The ranking's ten entries take well under a hundred bytes; the number reader sees at most this
// much of a file, so that a huge one costs neither memory nor time.
constexpr size_t MAX_INPUT_BYTES = 64 * 1024;
constexpr int MAX_LINKS = 40;  // as the system follows at most
constexpr int TEMPORARY_NAME_TRIES = 100;
// How long a save in place, or a reading, waits for another copy of the game to finish rewriting
// the file in place: half a second.
constexpr int LOCK_TRIES = 500;
constexpr auto LOCK_RETRY_PAUSE = std::chrono::milliseconds(1);

enum class Mode { Binary, Input, Output };

struct OpenFile {
  Mode mode = Mode::Binary;
  int fd = -1;            // Output: the temporary file; -1 for a save in place from the start
  std::string text;       // Input: the file's bytes up to the first end-of-file mark;
                          // Output: the lines so far, while the save may end in place
  bool cut_short = false; // Input: the file goes on past `text`
  size_t read_pos = 0;    // Input: where the next number starts
  int folder = -1;        // Output: the folder of the file the save writes
  std::string target;     // Output: that file's name in its folder
  std::string temporary;  // Output: the name the lines are written under meanwhile
  int in_place = -1;      // Output: the target, open for writing over it, while the save may end in place
  int lines = 0;          // Output: the lines printed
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
      return ERROR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_PERMISSION_DENIED;
    default:
      return ERROR_DEVICE_IO;
  }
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

// Reads up to `limit` bytes; false on a read error.
bool read_at_most(int fd, size_t limit, std::string& out) {
  out.resize(limit);
  size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::read(fd, out.data() + done, limit - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return true;
}

// A number that can be opened: in range and not in use. Raises the error otherwise.
bool number_free(int number, Where where) {
  if (number < 1 || number > MAX_FILE_NUMBER) {
    raise_error(ERROR_BAD_FILE_NUMBER, where);
    return false;
  }
  if (files.count(number) != 0) {
    raise_error(ERROR_FILE_ALREADY_OPEN, where);
    return false;
  }
  return true;
}

// The open file of that number in that mode, or nullptr after raising error 52 (not open) or 54.
OpenFile* file_in_mode(int number, std::initializer_list<Mode> modes, Where where) {
  const auto found = files.find(number);
  if (found == files.end()) {
    raise_error(ERROR_BAD_FILE_NUMBER, where);
    return nullptr;
  }
  if (std::find(modes.begin(), modes.end(), found->second.mode) == modes.end()) {
    raise_error(ERROR_BAD_FILE_MODE, where);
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
// the rest of the item passed over. An item without digits reads as 0. In a text cut short of its
// file's end, a number that reaches the cut may go on past it: it counts as not there.
NumberRead read_number(const std::string& s, bool cut_short, size_t& pos, int16_t& value) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  if (pos >= s.size()) return NumberRead::EndOfFile;
  const bool negative = s[pos] == '-';
  if (s[pos] == '-' || s[pos] == '+') ++pos;
  long magnitude = 0;
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
    magnitude = std::min(magnitude * 10 + (s[pos] - '0'), 1000000L);  // far enough past 16 bits
  }
  if (cut_short && pos == s.size()) return NumberRead::EndOfFile;
  skip_rest_of_item(s, pos);
  const long v = negative ? -magnitude : magnitude;
  if (v < INT16_MIN || v > INT16_MAX) return NumberRead::OutOfRange;
  value = static_cast<int16_t>(v);
  return NumberRead::Read;
}

// The names of a path in order, empty ones and "." left out.
std::deque<std::string> names_of(const std::string& path) {
  std::deque<std::string> names;
  size_t from = 0;
  while (from <= path.size()) {
    const size_t to = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, to - from);
    if (!name.empty() && name != ".") names.push_back(name);
    from = to + 1;
  }
  return names;
}

// Whether anyone but the player and root may write in a folder: it is open to its group or to
// all (sticky or not), or it is another user's.
bool others_may_write(int folder) {
  struct stat st {};
  if (fstat(folder, &st) != 0) return true;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != geteuid() && st.st_uid != 0);
}

// A link is followed where only the player and root may have put it, or where the player or
// root made it: never one that someone else planted to make the save write over another file.
bool may_follow(int folder, const struct stat& link) {
  return link.st_uid == geteuid() || link.st_uid == 0 || !others_may_write(folder);
}

// Puts the names the link holds before the rest of a walk, which goes on from the root folder
// for an absolute path, else from the link's folder. False when it cannot be read.
bool follow_link(int link, int& folder, std::deque<std::string>& rest) {
  char target[PATH_MAX];
  const ssize_t length = readlinkat(link, "", target, sizeof target);  // this very link, not its name again
  if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) return false;
  if (target[0] == '/') {
    ::close(folder);
    folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  const std::deque<std::string> names = names_of(std::string(target, static_cast<size_t>(length)));
  rest.insert(rest.begin(), names.begin(), names.end());
  return folder >= 0;
}

// Finds the file a save of `path` writes: the folder it lies in (opened) and its name there, a
// file that need not exist yet. The walk goes a name at a time, holding each folder open, and
// reads each link itself instead of letting the system follow it, so that what it checked is what
// it uses, whatever is renamed meanwhile. A link that may_follow refuses ends it: false.
bool find_save_target(const std::string& path, int& folder, std::string& name) {
  std::deque<std::string> rest = names_of(path);
  folder = ::open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  int links = 0;
  while (folder >= 0 && !rest.empty()) {
    name = std::move(rest.front());
    rest.pop_front();
    const int step = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (step < 0 && errno == ENOENT && rest.empty()) return true;  // a file yet to be made
    struct stat st {};
    if (step < 0 || fstat(step, &st) != 0) {
      if (step >= 0) ::close(step);
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      const bool followed = ++links <= MAX_LINKS && may_follow(folder, st) && follow_link(step, folder, rest);
      ::close(step);
      if (!followed) break;
    } else if (rest.empty()) {
      ::close(step);
      return true;  // the file, or what stands in its place: opening it tells
    } else {
      ::close(folder);
      folder = step;  // a folder on the way; anything else fails at the next name
    }
  }
  if (folder >= 0) ::close(folder);
  folder = -1;
  return false;
}

// The folder, opened for reading too (which syncing it needs) where that is allowed.
int readable_folder(int folder) {
  const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return folder;
  ::close(folder);
  return readable;
}

// A new file in `folder` under a name no one else has: `name` and six random characters. It is
// created only if nothing, not even a link, has that name. -1 (errno set) when it cannot be made.
int create_unique(int folder, const std::string& name, mode_t mode, std::string& unique) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    unique = name + ".";
    for (unsigned char r : random) unique += LETTERS[r % (sizeof LETTERS - 1)];
    const int fd = openat(folder, unique.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The new file takes the old one's mode, and its owner where we may: root may give any owner,
// others a group of their own.
void take_owner_and_mode(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // the file stays ours, as a plain save by us would make it
  }
  fchmod(fd, old.st_mode & 07777);
}

// The temporary files of the saves in progress, by their folder's descriptor. Only
// create_temporary, forget_unfinished and remove_unfinished_save touch it, under its own lock: the
// program's end may remove them from another thread while the game thread saves.
std::mutex unfinished_lock;
std::map<int, std::string> unfinished;

// Makes the save's temporary file and notes it, under the one lock, so that no removal comes
// between the two. -1 (errno set) when it cannot be made.
int create_temporary(OpenFile& f, mode_t mode) {
  const std::lock_guard<std::mutex> hold(unfinished_lock);
  const int fd = create_unique(f.folder, f.target, mode, f.temporary);
  if (fd >= 0) unfinished[f.folder] = f.temporary;
  return fd;
}

// Before the folder's descriptor is closed, so that no removal can use it after.
void forget_unfinished(int folder) {
  const std::lock_guard<std::mutex> hold(unfinished_lock);
  unfinished.erase(folder);
}

void close_save(OpenFile& f) {
  if (f.in_place >= 0) ::close(f.in_place);
  if (f.folder >= 0) ::close(f.folder);
}

// Starts a save of `path` into `f`; false when the file or its folder refuses it. The temporary
// file is made beside the file that is really written, the one a link at `path` leads to. The
// file, if there is one, is kept open for a save that ends in place.
bool start_save(const std::string& path, OpenFile& f) {
  if (!find_save_target(path, f.folder, f.target)) return false;
  f.folder = readable_folder(f.folder);
  f.in_place = open_regular_at(f.folder, f.target, O_WRONLY | O_NOFOLLOW);
  struct stat old {};
  if (f.in_place >= 0 ? fstat(f.in_place, &old) != 0 : errno != ENOENT) {
    close_save(f);
    return false;
  }
  f.fd = create_temporary(f, f.in_place >= 0 ? 0600 : 0666);
  if (f.fd >= 0) {
    if (f.in_place >= 0) take_owner_and_mode(f.fd, old);
    return true;
  }
  // A folder that takes no new file: the file itself is rewritten at the end, if there is one.
  if (f.in_place >= 0 && (errno == EACCES || errno == EPERM)) return true;
  close_save(f);
  return false;
}

// A line of a save: written to the temporary file, and kept while the save may yet end in place
// (which holds no more than the number reader reads back). 0, or the errno of the failure.
int write_line(OpenFile& f, const std::string& line) {
  ++f.lines;
  if (f.in_place >= 0 && f.text.size() + line.size() > MAX_INPUT_BYTES) {
    if (f.fd < 0) return EFBIG;
    ::close(f.in_place);  // the temporary file alone holds this save
    f.in_place = -1;
    f.text.clear();
  }
  if (f.in_place >= 0) f.text += line;
  return f.fd >= 0 ? write_all(f.fd, line) : 0;
}

// Puts the finished temporary file in the target's place when every step succeeded, else removes
// it and the target stays as it was. 0 or the errno of the failed step.
int replace_target(OpenFile& f) {
  int err = 0;
  if (::fsync(f.fd) != 0 && errno != EINVAL) err = errno;  // EINVAL: a file that needs no syncing
  if (::close(f.fd) != 0 && err == 0) err = errno;
  if (!f.write_failed && err == 0) {
    if (renameat(f.folder, f.temporary.c_str(), f.folder, f.target.c_str()) == 0) {
      ::fsync(f.folder);  // the new name lasts too; at worst the old file comes back whole
    } else {
      err = errno;
    }
  }
  if (f.write_failed || err != 0) unlinkat(f.folder, f.temporary.c_str(), 0);
  forget_unfinished(f.folder);
  return err;
}

// Waits a while at most for the file's lock: LOCK_EX to rewrite it in place, LOCK_SH to read it.
// Another copy of the game holds it while it rewrites the file in place; one that holds it longer
// cannot stop the save or the reading. Closing the file lets the lock go.
void lock_for_a_while(int fd, int operation) {
  for (int attempt = 0; attempt < LOCK_TRIES; ++attempt) {
    if (flock(fd, operation | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    std::this_thread::sleep_for(LOCK_RETRY_PAUSE);
  }
}

// Writes `text` over the file from its start (where the descriptor, never written, still is),
// then cuts the file to its length. A write refused at its start leaves the old file whole; a
// kill before the cut leaves the new text first and the end of a longer old one after it.
// 0 or the errno of the failed step.
int write_in_place(int fd, const std::string& text) {
  lock_for_a_while(fd, LOCK_EX);
  int err = write_all(fd, text);
  if (err == 0 && ftruncate(fd, static_cast<off_t>(text.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  return err;
}

// Ends a save, through its temporary file or in place. A folder that refuses the temporary file
// the target's name (a sticky folder, the name being another user's) leaves the save to be done
// in place too. The error of the step that failed is raised unless a line's was; a failure in
// place, which loses every line, once for each line.
void finish_output(OpenFile& f, Where where) {
  const bool through_temporary = f.fd >= 0;
  int err = through_temporary ? replace_target(f) : 0;
  int reports = 1;
  if (f.in_place >= 0 && !f.write_failed && (!through_temporary || err == EPERM || err == EACCES)) {
    err = write_in_place(f.in_place, f.text);
    reports = std::max(f.lines, 1);
  }
  close_save(f);
  if (err == 0 || f.write_failed) return;
  for (int i = 0; i < reports; ++i) raise_error(write_error(err), where);
}

}  // namespace

void close_all_files() {
  while (!files.empty()) close_file(files.begin()->first);
}

void remove_unfinished_save() {
  const std::lock_guard<std::mutex> hold(unfinished_lock);
  for (const auto& [folder, temporary] : unfinished) unlinkat(folder, temporary.c_str(), 0);
  unfinished.clear();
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
    raise_error(ERROR_PERMISSION_DENIED, where);
    return;
  }
  files[number] = rt::opened(rt::Mode::Binary, fd);
}

void open_file_input(const std::string& path, int number, Where where) {
  if (!rt::number_free(number, where)) return;
  const int fd = rt::open_regular(path, O_RDONLY);
  if (fd < 0) {
    raise_error(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_PERMISSION_DENIED, where);
    return;
  }
  OpenFile f = rt::opened(rt::Mode::Input, fd);
  rt::lock_for_a_while(fd, LOCK_SH);  // never half of a ranking that another copy is rewriting
  const bool read = rt::read_at_most(fd, rt::MAX_INPUT_BYTES + 1, f.text);  // one byte more tells a longer file
  flock(fd, LOCK_UN);
  if (!read) {
    ::close(fd);
    raise_error(ERROR_DEVICE_IO, where);
    return;
  }
  const size_t end = std::min(f.text.find(rt::END_OF_FILE_MARK), rt::MAX_INPUT_BYTES);  // the mark ends the file
  f.cut_short = end == rt::MAX_INPUT_BYTES && f.text.size() > end;
  f.text.resize(std::min(f.text.size(), end));
  files[number] = std::move(f);
}

void open_file_output(const std::string& path, int number, Where where) {
  if (!rt::number_free(number, where)) return;
  OpenFile f = rt::opened(rt::Mode::Output, -1);
  if (!rt::start_save(path, f)) {
    raise_error(ERROR_PERMISSION_DENIED, where);
    return;
  }
  files[number] = std::move(f);
}

int32_t file_length(int number, Where where) {
  const OpenFile* f = rt::file_in_mode(number, rt::ANY_MODE, where);
  struct stat st {};
  if (f == nullptr || fstat(f->fd, &st) != 0) return 0;
  if (st.st_size > INT32_MAX) {
    raise_error(ERROR_OVERFLOW, where);  // the length has no 32-bit value
    return 0;
  }
  return static_cast<int32_t>(st.st_size);
}

std::string spaces(int32_t count, Where where) {
  if (count < 0) {
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL, where);
    return {};
  }
  try {
    return std::string(static_cast<size_t>(count), ' ');
  } catch (const std::bad_alloc&) {
    raise_error(ERROR_OUT_OF_MEMORY, where);
    return {};
  }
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
  switch (rt::read_number(f->text, f->cut_short, f->read_pos, value)) {
    case rt::NumberRead::Read:
      return value;
    case rt::NumberRead::EndOfFile:
      raise_error(ERROR_INPUT_PAST_END, where);
      return 0;
    case rt::NumberRead::OutOfRange:
      raise_error(ERROR_OVERFLOW, where);
      return 0;
  }
  return 0;
}

void print_to_file(int number, const std::string& text, Where where) {
  OpenFile* f = rt::file_in_mode(number, {rt::Mode::Output}, where);
  if (f == nullptr) return;
  const int err = rt::write_line(*f, text + " \r\n");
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
  rt::finish_output(f, where);
}
