// Whole files as bytes, for tests that make or check files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace file_bytes {

// The file's bytes; empty when it cannot be read.
inline std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces the file's content with `bytes`.
inline void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace file_bytes
