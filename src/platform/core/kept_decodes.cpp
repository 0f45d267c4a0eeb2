/*
 * Holds the on/off switch for keeping decoded assets between starts, and reads a regular file's
 * whole contents so a kept asset can be matched against its file's current bytes.
 */
#include "platform/core/kept_decodes.h"

#include "platform/core/decoders.h"

namespace rt {
namespace {

bool keeping = false;

}  // namespace

void keep_decoded_assets(bool on) { keeping = on; }
bool keeping_decoded_assets() { return keeping; }

std::string bytes_of(const std::string& path) {
  std::string bytes;
  if (const FilePtr file = open_regular_file(path)) {
    char buffer[65536];
    // Appends 64 KB chunks until fread returns zero, at end of file or on a read error; bytes read
    // before an error still stay in the result.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace rt
