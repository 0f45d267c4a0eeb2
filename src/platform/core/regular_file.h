// Opening files without trusting what stands at their path: only a regular file is opened (a
// link to one is followed). A folder, a pipe or a device is refused before anything could block
// on it or act on its opening.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace rt {

// Opens a regular file with open(2)'s `flags` (O_CREAT makes a missing one, mode 0666 less the
// umask); the descriptor, or -1 with errno set (EISDIR for a folder, EINVAL for anything else
// that is not a regular file). The open never waits: a pipe swapped in meanwhile is refused after it.
int open_regular(const std::string& path, int flags);
// The same for `name` in an open folder; with O_NOFOLLOW a link there is refused as no regular file.
int open_regular_at(int folder, const std::string& name, int flags);

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A regular file opened for reading as a stream; null when it is missing, unreadable, or not a
// regular file.
FilePtr open_regular_file(const std::string& path);

}  // namespace rt
