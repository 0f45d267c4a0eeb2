// Ogg Vorbis encoding of a sound, byte for byte the same on every run.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Encodes samples (-1 to 1) at `rate` Hz; `serial` is the Ogg stream's fixed serial number. With
// more than one channel the samples are interleaved, a frame's channels one after another.
// `quality` is the encoder's, from -0.1 to 1; the game's sounds take 0.4.
void write_ogg_vorbis(const std::vector<float>& samples, int rate, int serial, const std::string& path,
                      int channels = 1, float quality = 0.4f);

}  // namespace assetgen
