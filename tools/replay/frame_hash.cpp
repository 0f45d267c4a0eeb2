#include <cstdio>

#include "replay.h"

namespace replay {

std::string frame_hash(const std::vector<uint8_t>& rgba) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a offset basis
  for (const uint8_t byte : rgba) {
    hash ^= byte;
    hash *= 1099511628211ull;  // FNV prime
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace replay
