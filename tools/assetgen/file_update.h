// Putting generated files in place by their content: a file that already holds the right bytes
// is left alone (its time too, so nothing built from it is rebuilt), and any other one is
// replaced whole, whatever stood at its name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// The bytes that `write` puts in the file at the path it is given. The file lives only in
// memory, so that encoders that write to a path can be compared with what is on disk.
std::vector<uint8_t> encode_in_memory(const std::function<void(const std::string& path)>& write);

// Makes `path` a regular file holding exactly `bytes`; true when it had to write. A missing,
// different or short file, a link (replaced, never followed) or a pipe or device (never opened)
// gets a new file renamed over its name, so that no reader ever sees half a file; a folder
// there is an error, as it may hold someone's files.
bool update_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace assetgen
