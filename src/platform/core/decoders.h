// The picture and sound decoders. Every picture and sound file that either runtime loads is
// judged here, so that the headless runtime, the tests and the tools refuse exactly the files the
// game refuses. The files are untrusted: a decoder reads only a regular file (a pipe, device or
// folder is refused at once, without waiting), checks the sizes a file claims against its caps
// before it takes memory for them, and turns every failure, a failed allocation included, into
// a refusal that says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/regular_file.h"

namespace rt {

// ---- Why a file is refused ----

enum class Refusal {
  None,
  Missing,
  NotRegularFile,  // a folder, pipe or device
  Unreadable,      // not readable by this user, for one
  NotPng,
  NotOggVorbis,
  TooManyPixels,        // wider or taller than MAX_PICTURE_SIDE
  PictureFileTooLarge,  // more than MAX_PICTURE_FILE_BYTES
  SoundFileTooLarge,    // more than MAX_SOUND_FILE_BYTES
  TooLong,         // more than MAX_SOUND_SECONDS
  RateOutOfRange,
  NotMonoOrStereo,
  CodebookTooLarge,   // one codebook of more than MAX_CODEBOOK_ENTRIES
  CodebooksTooLarge,  // more than MAX_CODEBOOK_VALUES in all
  MoreThanOneStream,
  Damaged,         // undecodable: broken, cut short or inconsistent
  OutOfMemory,
};

// The reason in a few plain lower-case words, e.g. "not a PNG file", "longer than 60 seconds".
std::string describe(Refusal why);

// Prints "terravex: cannot load PATH: REASON" on stderr: one line for each asset that cannot be loaded.
void report_load_failure(const std::string& path, Refusal why);

// ---- Pictures: PNG only ----

// The largest width and height accepted, far above the game's largest picture (448 x 512). The
// costliest picture this large loads in 2 to 3 s and 70 MB; one of 8192 x 8192 took libpng alone
// 5 s to unfilter, in 16-bit RGBA.
constexpr uint32_t MAX_PICTURE_SIDE = 4096;
// The largest picture file accepted: the largest picture within MAX_PICTURE_SIDE, 16-bit RGBA
// stored without compression, takes 128 MB. (libpng reads through chunks it skips, 8 ns a byte at
// worst: a file without this cap could take any time at all.)
constexpr long MAX_PICTURE_FILE_BYTES = 160L << 20;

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
// gamma or significant-bit correction is applied, and text, colour profiles and suggested
// palettes are skipped unread. False, with the reason in `why` when given, when the file is
// missing, not a regular file, not a PNG, damaged, larger than MAX_PICTURE_SIDE either way or
// than MAX_PICTURE_FILE_BYTES, or memory runs out.
bool decode_png(const std::string& path, int channels, Picture& out, Refusal* why = nullptr);

// ---- Sounds: Ogg Vorbis ----

// The longest sound accepted, in seconds at its own rate: the game's longest lasts 2.5 s.
constexpr int MAX_SOUND_SECONDS = 60;
constexpr int MIN_SOUND_RATE = 8000;
constexpr int MAX_SOUND_RATE = 192000;
// The largest sound file accepted: a minute of stereo Vorbis at its highest quality takes a few
// megabytes, and every page of a file is read before it is decoded.
constexpr long MAX_SOUND_FILE_BYTES = 16L << 20;
// The most entries one codebook may have. libvorbis builds each codebook's decoding tables with
// tables of 12 bytes an entry on the stack: 65,536 entries take 768 KB, well within a thread's
// stack of 2 MB (about 170,000 overflow that, 700,000 a stack of 8 MB; the game runs on a thread of
// its own). The encoder's largest has 6,561.
constexpr long MAX_CODEBOOK_ENTRIES = 1L << 16;
// The most entries and lookup values all the codebooks of a stream may have together, for the
// memory and time libvorbis takes to unpack them: the encoder's setups hold at most 73,000.
constexpr long MAX_CODEBOOK_VALUES = 1L << 18;

// A decoded sound: interleaved 16-bit samples.
struct Sound {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  // frames x channels
  int frames() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
};

// Decodes a whole Ogg Vorbis file of at most MAX_SOUND_FILE_BYTES holding one stream (not
// chained). Mono or stereo, a rate between MIN_SOUND_RATE and MAX_SOUND_RATE Hz, codebooks within
// MAX_CODEBOOK_ENTRIES and MAX_CODEBOOK_VALUES, and no longer than MAX_SOUND_SECONDS: the length
// the file gives is checked before decoding, the decoded length while decoding. False for anything
// else, with the reason in `why` when given, and for a file that is missing, not a regular file,
// damaged or cut short.
bool decode_ogg_vorbis(const std::string& path, Sound& out, Refusal* why = nullptr);

// ---- The runtimes' loading ----

// As the decoders, and a file refused is reported by report_load_failure.
bool load_png(const std::string& path, int channels, Picture& out);
bool load_ogg_vorbis(const std::string& path, Sound& out);

// ---- For the decoders ----

// The file opened by open_regular_file; null, with the reason in `why`, when it cannot be.
FilePtr open_to_decode(const std::string& path, Refusal& why);

}  // namespace rt
