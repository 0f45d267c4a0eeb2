// The picture and sound decoders. Every picture and sound file that either runtime loads is
// judged here, so that the headless runtime, the tests and the tools refuse exactly the files the
// game refuses. The files are untrusted: a decoder reads only a regular file (a pipe, device or
// folder is refused at once, without waiting), checks the sizes a file claims against its caps
// before it takes memory for them, and turns every failure, a failed allocation included, into
// a refusal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/regular_file.h"

namespace rt {

// ---- Pictures: PNG only ----

// The largest width and height accepted, far above the game's largest picture (448 x 512).
constexpr uint32_t MAX_PICTURE_SIDE = 8192;

// A decoded picture: 8-bit RGB (3 channels) or RGBA (4), row after row.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<uint8_t[]> pixels;  // width x height x channels bytes
};

// Decodes a PNG of any kind into 8-bit RGB (channels 3: alpha dropped) or RGBA (channels 4: an
// opaque picture gets alpha 255). Grey is copied into red, green and blue, palettes are looked up,
// 1, 2 and 4-bit grey levels are spread over 0-255, and 16-bit samples keep their high byte. No
// gamma or significant-bit correction is applied. False when the file is missing, not a regular
// file, not a PNG, damaged, larger than MAX_PICTURE_SIDE either way, or memory runs out.
bool decode_png(const std::string& path, int channels, Picture& out);

// ---- Sounds: Ogg Vorbis ----

// The longest sound accepted, in seconds at its own rate: the game's longest lasts 2.5 s.
constexpr int MAX_SOUND_SECONDS = 60;
constexpr int MIN_SOUND_RATE = 8000;
constexpr int MAX_SOUND_RATE = 192000;
// The largest sound file accepted: a minute of stereo Vorbis at its highest quality takes a few
// megabytes. (libvorbisfile's search for the last page of a long file of other bytes takes time
// that grows with the square of its size: 2 s for 32 MB, hours for 4 GB.)
constexpr long MAX_SOUND_FILE_BYTES = 16L << 20;

// A decoded sound: interleaved 16-bit samples.
struct Sound {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // frames x channels
  int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
};

// Decodes a whole Ogg Vorbis file of at most MAX_SOUND_FILE_BYTES holding one stream (not
// chained). Mono or stereo, a rate between MIN_SOUND_RATE and MAX_SOUND_RATE Hz, codebooks of
// bounded size, and no longer than MAX_SOUND_SECONDS: the length the file gives is checked
// before decoding, the decoded length while decoding. False for anything else, and for a file
// that is missing, not a regular file, damaged or cut short.
bool decode_ogg_vorbis(const std::string& path, Sound& out);

}  // namespace rt
