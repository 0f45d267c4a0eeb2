// Why a picture or sound was refused, in words, and the one line the runtimes print for it.
#include <cerrno>
#include <cstdio>

#include "platform/core/decoders.h"

namespace rt {

// Each size limit in these words is built from the decoder's own constants, so changing a limit
// changes its message too. The MB figures are the byte limits shifted right by 20 and so rounded
// down: a limit of 3.5 MiB would read "larger than 3 MB".
std::string describe(Refusal why) {
  switch (why) {
    case Refusal::None: return "no fault";
    case Refusal::Missing: return "no such file";
    case Refusal::NotRegularFile: return "not a regular file";
    case Refusal::Unreadable: return "not readable";
    case Refusal::NotPng: return "not a PNG file";
    case Refusal::NotOggVorbis: return "not an Ogg Vorbis file";
    case Refusal::TooManyPixels:
      return "larger than " + std::to_string(MAX_PICTURE_SIDE) + " x " + std::to_string(MAX_PICTURE_SIDE) + " pixels";
    case Refusal::PictureFileTooLarge: return "larger than " + std::to_string(MAX_PICTURE_FILE_BYTES >> 20) + " MB";
    case Refusal::SoundFileTooLarge: return "larger than " + std::to_string(MAX_SOUND_FILE_BYTES >> 20) + " MB";
    case Refusal::TooLong: return "longer than " + std::to_string(MAX_SOUND_SECONDS) + " seconds";
    case Refusal::RateOutOfRange:
      return "a rate outside " + std::to_string(MIN_SOUND_RATE) + " to " + std::to_string(MAX_SOUND_RATE) + " Hz";
    case Refusal::NotMonoOrStereo: return "neither mono nor stereo";
    case Refusal::CodebookTooLarge:
      return "a codebook of more than " + std::to_string(MAX_CODEBOOK_ENTRIES) + " entries";
    case Refusal::CodebooksTooLarge:
      return "codebooks of more than " + std::to_string(MAX_CODEBOOK_VALUES) + " entries and values in all";
    case Refusal::MoreThanOneStream: return "more than one stream";
    case Refusal::Damaged: return "damaged or cut short";
    case Refusal::OutOfMemory: return "out of memory";
  }
  // Reached only for a value that no case above names, such as one cast from an integer.
  return "refused";
}

void report_load_failure(const std::string& path, Refusal why) {
  std::fprintf(stderr, "terravex: cannot load %s: %s\n", path.c_str(), describe(why).c_str());
}

// Turns the errno left by the failed open into a Refusal. ENOENT and ENOTDIR mean Missing. EISDIR
// and EINVAL, which open_regular sets for a folder or other non-regular file, mean NotRegularFile.
// ENOMEM means OutOfMemory, and anything else, EACCES for one, means Unreadable. On success `why`
// is left as it was.
FilePtr open_to_decode(const std::string& path, Refusal& why) {
  FilePtr file = open_regular_file(path);
  if (file == nullptr) {
    why = errno == ENOENT || errno == ENOTDIR ? Refusal::Missing
          : errno == EISDIR || errno == EINVAL ? Refusal::NotRegularFile
          : errno == ENOMEM                    ? Refusal::OutOfMemory
                                               : Refusal::Unreadable;
  }
  return file;
}

// `why` starts as None, so a decoder that fails without setting it is reported as "no fault". A
// failure prints exactly one line to stderr and gives false.
bool load_png(const std::string& path, int channels, Picture& out) {
  Refusal why = Refusal::None;
  if (decode_png(path, channels, out, &why)) return true;
  report_load_failure(path, why);
  return false;
}

// Works as load_png does, with the Vorbis decoder: one stderr line on failure, then false.
bool load_ogg_vorbis(const std::string& path, Sound& out) {
  Refusal why = Refusal::None;
  if (decode_ogg_vorbis(path, out, &why)) return true;
  report_load_failure(path, why);
  return false;
}

}  // namespace rt
