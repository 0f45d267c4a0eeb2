/*
 * Writes a file of a given size as a head followed by a hole made by truncate, reads a whole file
 * back as bytes, and joins the headless runtime's error codes into space-separated text.
 */
#include "support/test_files.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"

namespace test_files {

bool write_sparse(const std::filesystem::path& path, const std::string& head, off_t size) {
  std::ofstream(path, std::ios::binary) << head;
  return truncate(path.c_str(), size) == 0;
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string errors_text() {
  std::string text;
  for (int e : headless::error_log()) text += (text.empty() ? "" : " ") + std::to_string(e);
  return text;
}

}  // namespace test_files
