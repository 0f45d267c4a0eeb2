// Decoded assets kept from one start of the game to the next, for runs that start it again and
// again over the same files (the fuzzers). Off unless asked for: the game itself decodes each
// file once anyway. A kept asset serves only while its file holds the very same bytes.
#pragma once

#include <map>
#include <string>

namespace rt {

void keep_decoded_assets(bool on);
bool keeping_decoded_assets();

// The bytes of a regular file; empty for anything else.
std::string bytes_of(const std::string& path);

// One kind of decoded asset, by path.
template <typename Decoded>
class KeptDecodes {
 public:
  // What was kept for the file as it is now; null when nothing was, or the file has changed.
  const Decoded* find(const std::string& path) const {
    if (!keeping_decoded_assets()) return nullptr;
    const auto found = kept_.find(path);
    return found != kept_.end() && found->second.bytes == bytes_of(path) ? &found->second.decoded : nullptr;
  }
  void keep(const std::string& path, const Decoded& decoded) {
    if (keeping_decoded_assets()) kept_.insert_or_assign(path, Entry{bytes_of(path), decoded});
  }

 private:
  struct Entry {
    std::string bytes;
    Decoded decoded;
  };
  std::map<std::string, Entry> kept_;
};

}  // namespace rt
