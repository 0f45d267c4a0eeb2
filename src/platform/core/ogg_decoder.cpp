// Ogg Vorbis decoding by libvorbisfile, into 16-bit samples.
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "platform/core/decoders.h"

namespace rt {
namespace {

// ---- The codebooks a stream declares, weighed before libvorbis unpacks them ----
//
// A Vorbis setup header can declare 256 codebooks of millions of entries in a few bytes each,
// and libvorbis takes memory for all of them as it opens the file: 2 GB for an 18 KB file. So the
// setup header is read here first and its codebooks' entries and values counted.

// The most codebook entries and lookup values a stream may declare, all its codebooks together:
// the encoder's own setups hold a few tens of thousands.
constexpr long MAX_CODEBOOK_VALUES = 1L << 20;
constexpr int SETUP_HEADER = 5;
constexpr long CODEBOOK_SYNC = 0x564342;

struct OggReader {
  ogg_sync_state sync;
  ogg_stream_state stream;
  bool stream_started = false;
  OggReader() { ogg_sync_init(&sync); }
  ~OggReader() {
    if (stream_started) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
  }
};

// The setup header, the third packet of the file's stream, when the file holds one stream only:
// a chained or multiplexed file is refused, since the game's sounds are single streams and each
// further stream brings codebooks of its own.
bool read_setup_packet(FILE* file, std::vector<unsigned char>& setup) {
  OggReader r;
  int packets = 0;
  for (;;) {
    ogg_page page;
    while (ogg_sync_pageout(&r.sync, &page) == 1) {
      if (!r.stream_started) {
        ogg_stream_init(&r.stream, ogg_page_serialno(&page));
        r.stream_started = true;
      } else if (ogg_page_serialno(&page) != r.stream.serialno) {
        return false;
      }
      ogg_stream_pagein(&r.stream, &page);
      ogg_packet packet;
      while (packets < 3 && ogg_stream_packetout(&r.stream, &packet) == 1) {
        if (++packets == 3) setup.assign(packet.packet, packet.packet + packet.bytes);
      }
    }
    char* buffer = ogg_sync_buffer(&r.sync, 4096);
    const size_t got = buffer != nullptr ? std::fread(buffer, 1, 4096, file) : 0;
    if (got == 0) return packets == 3;
    ogg_sync_wrote(&r.sync, static_cast<long>(got));
  }
}

// Moves past `bits` bits; false when the packet holds fewer.
bool skip_bits(oggpack_buffer& b, long bytes, long bits) {
  if (bits < 0 || bits > bytes * 8 - oggpack_bits(&b)) return false;
  for (; bits > 0; bits -= 1 << 24) oggpack_adv(&b, static_cast<int>(std::min(bits, 1L << 24)));
  return true;
}

int bits_for(long value) {
  int bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// The largest q with q to the power `dim` no more than `entries`: the values of a type 1 lookup.
long lattice_values(long entries, long dim) {
  long q = static_cast<long>(std::floor(std::pow(static_cast<double>(entries), 1.0 / static_cast<double>(dim))));
  const auto fits = [&](long v) {
    double power = 1;
    for (long d = 0; d < dim && power <= static_cast<double>(entries); ++d) power *= static_cast<double>(v);
    return power <= static_cast<double>(entries);
  };
  while (q > 0 && !fits(q)) --q;
  while (fits(q + 1)) ++q;
  return q;
}

// One codebook: its entries and lookup values, added to `values`; false when it is malformed.
bool weigh_codebook(oggpack_buffer& b, long bytes, long& values) {
  if (oggpack_read(&b, 24) != CODEBOOK_SYNC) return false;
  const long dim = oggpack_read(&b, 16);
  const long entries = oggpack_read(&b, 24);
  if (dim <= 0 || entries <= 0) return false;
  values += entries;
  if (oggpack_read(&b, 1) == 1) {  // ordered: a run of entries for each code length from the first
    for (long i = 0, length = oggpack_read(&b, 5) + 1; i < entries; ++length) {
      const long run = oggpack_read(&b, bits_for(entries - i));
      if (run < 0 || run > entries - i || length > 32) return false;
      i += run;
    }
  } else {
    const bool sparse = oggpack_read(&b, 1) == 1;
    for (long i = 0; i < entries && values <= MAX_CODEBOOK_VALUES; ++i) {
      if ((!sparse || oggpack_read(&b, 1) == 1) && oggpack_read(&b, 5) < 0) return false;
    }
  }
  const long lookup = oggpack_read(&b, 4);
  if (lookup == 1 || lookup == 2) {
    oggpack_read(&b, 32);
    oggpack_read(&b, 32);
    const long value_bits = oggpack_read(&b, 4) + 1;
    oggpack_read(&b, 1);
    values += entries * dim;  // unpacked for every entry, whichever the type
    const long stored = lookup == 1 ? lattice_values(entries, dim) : entries * dim;
    return values <= MAX_CODEBOOK_VALUES && skip_bits(b, bytes, stored * value_bits);
  }
  return lookup == 0;
}

// True when the file holds one stream whose setup header declares codebooks of no more than
// MAX_CODEBOOK_VALUES entries and values together.
bool one_stream_of_bounded_codebooks(FILE* file) {
  std::vector<unsigned char> setup;
  if (!read_setup_packet(file, setup) || setup.size() < 8 || setup[0] != SETUP_HEADER) return false;
  oggpack_buffer b;
  oggpack_readinit(&b, setup.data(), static_cast<int>(setup.size()));
  oggpack_adv(&b, 7 * 8);  // the type and "vorbis"
  const long books = oggpack_read(&b, 8) + 1;
  long values = 0;
  for (long i = 0; i < books; ++i) {
    if (!weigh_codebook(b, static_cast<long>(setup.size()), values) || values > MAX_CODEBOOK_VALUES) return false;
  }
  return true;
}

// ---- Decoding ----

// libvorbisfile's state over an open file, cleared whatever happens.
struct VorbisFile {
  OggVorbis_File vf;
  bool open = false;
  ~VorbisFile() {
    if (open) ov_clear(&vf);
  }
};

// Mono or stereo at a rate in range.
bool usable_format(OggVorbis_File& vf, int& channels, int& rate) {
  const vorbis_info* info = ov_info(&vf, 0);
  if (info == nullptr || (info->channels != 1 && info->channels != 2)) return false;
  if (info->rate < MIN_SOUND_RATE || info->rate > MAX_SOUND_RATE) return false;
  channels = info->channels;
  rate = static_cast<int>(info->rate);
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
    if (!one_stream_of_bounded_codebooks(file.get()) || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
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
