// Ogg Vorbis decoding by libvorbisfile, into 16-bit samples.
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <new>

#include "platform/core/decoders.h"

namespace rt {
namespace {

// libvorbisfile's state over an open file, cleared whatever happens.
struct VorbisFile {
  OggVorbis_File vf;
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&vf);
  }
};

// Mono or stereo at a rate in range, the same in every chained part.
bool usable_format(OggVorbis_File& vf, int& channels, int& rate) {
  const vorbis_info* first = ov_info(&vf, 0);
  if (first == nullptr || (first->channels != 1 && first->channels != 2)) return false;
  if (first->rate < MIN_SOUND_RATE || first->rate > MAX_SOUND_RATE) return false;
  for (long link = 1; link < ov_streams(&vf); ++link) {
    const vorbis_info* part = ov_info(&vf, static_cast<int>(link));
    if (part == nullptr || part->channels != first->channels || part->rate != first->rate) return false;
  }
  channels = first->channels;
  rate = static_cast<int>(first->rate);
  return true;
}

// Decodes every sample into `out`, refusing a stream that is damaged or longer than `max_frames`
// (the length the file gives can be false).
bool decode_samples(OggVorbis_File& vf, long max_frames, Sound& out) {
  char buffer[4096];
  int link = 0;
  for (;;) {
    const long bytes = ov_read(&vf, buffer, sizeof buffer, 0 /*little-endian*/, 2, 1 /*signed*/, &link);
    if (bytes == 0) return true;
    if (bytes < 0) return false;
    const auto* samples = reinterpret_cast<const int16_t*>(buffer);
    out.samples.insert(out.samples.end(), samples, samples + bytes / 2);
    if (static_cast<long>(out.samples.size()) > max_frames * out.channels) return false;
  }
}

}  // namespace

bool decode_ogg_vorbis(const std::string& path, Sound& out) {
  const FilePtr file = open_regular_file(path);
  struct stat info;
  if (file == nullptr || fstat(fileno(file.get()), &info) != 0 || info.st_size > MAX_SOUND_FILE_BYTES) return false;
  try {
    VorbisFile v;
    v.open = ov_open_callbacks(file.get(), &v.vf, nullptr, 0, OV_CALLBACKS_NOCLOSE) == 0;
    Sound sound;
    if (!v.open || !usable_format(v.vf, sound.channels, sound.rate)) return false;
    const long max_frames = static_cast<long>(MAX_SOUND_SECONDS) * sound.rate;
    const ogg_int64_t frames = ov_pcm_total(&v.vf, -1);
    if (frames < 0 || frames > max_frames) return false;
    sound.samples.reserve(static_cast<size_t>(frames) * sound.channels);
    if (!decode_samples(v.vf, max_frames, sound)) return false;
    // The decoder stops quietly before a page that a cut has left incomplete: the stream must
    // have been read to the file's last byte.
    if (ov_raw_tell(&v.vf) != info.st_size) return false;
    out = std::move(sound);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace rt
