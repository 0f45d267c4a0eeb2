// Files that tests make and read, and the runtime errors a run reported, as text.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace test_files {

// A file of `size` bytes that takes no room on the disk: `head`, then a hole. False if refused.
bool write_sparse(const std::filesystem::path& path, const std::string& head, off_t size);
std::string read_bytes(const std::filesystem::path& path);
// The runtime errors the headless runtime has reported, e.g. "70 52 52" ("" for none).
std::string errors_text();

}  // namespace test_files
