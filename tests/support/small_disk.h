// A small file system of a test's own: a tmpfs of a few kilobytes mounted over a folder, so that
// writes there run out of room as on a full disk. The mount is seen by this test process (and
// its children) only, in a mount namespace of its own, and goes with it.
#pragma once

#include <filesystem>
#include <string>

class SmallDisk {
 public:
  // `options` as mount takes them, e.g. "size=4k,mode=0755".
  SmallDisk(const std::filesystem::path& folder, const std::string& options);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // False where mounting is not allowed (not root): the test cannot run here.
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};
