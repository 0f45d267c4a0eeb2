#include "support/small_disk.h"

#include <sched.h>
#include <sys/mount.h>

namespace {

// The process's own mount namespace, made once: mounts made in it are seen nowhere else.
bool private_mounts() {
  static const bool made = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

}  // namespace

SmallDisk::SmallDisk(const std::filesystem::path& folder, const std::string& options) : folder_(folder) {
  mounted_ = private_mounts() && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}
