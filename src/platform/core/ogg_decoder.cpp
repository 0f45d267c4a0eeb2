// Ogg Vorbis decoding by libvorbisfile, into 16-bit samples.
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/decoders.h"

namespace rt {
namespace {

// ---- The codebooks a stream declares, weighed before libvorbis unpacks them ----
//
// A Vorbis setup header can declare 256 codebooks of millions of entries in a few bytes each, and
// libvorbis takes memory for all of them as it opens the file (2 GB for an 18 KB file), and stack
// for the largest (a codebook of 900,000 entries overflows a stack of 8 MB). So the setup header
// is read here first and its codebooks' entries and values counted.

constexpr int IDENTIFICATION_HEADER = 1;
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

bool is_vorbis_header(const ogg_packet& packet, int type) {
  return packet.bytes >= 7 && packet.packet[0] == type && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// What a first reading of the file's pages finds: the setup header, the third packet of its
// stream, and the stream's length in frames as its last page gives it (-1 for none).
struct StreamScan {
  std::vector<unsigned char> setup;
  ogg_int64_t frames = -1;
};

// Reads the file's pages in order, as libvorbisfile reads them when decoding, for its one stream:
// a chained or multiplexed file is refused, since the game's sounds are single streams and each
// further stream brings codebooks of its own.
Refusal scan_stream(FILE* file, StreamScan& scan) {
  OggReader r;
  int packets = 0;
  for (;;) {
    ogg_page page;
    while (ogg_sync_pageout(&r.sync, &page) == 1) {
      if (!r.stream_started) {
        ogg_stream_init(&r.stream, ogg_page_serialno(&page));
        r.stream_started = true;
      } else if (ogg_page_serialno(&page) != r.stream.serialno) {
        return Refusal::MoreThanOneStream;
      }
      if (ogg_page_granulepos(&page) >= 0) scan.frames = ogg_page_granulepos(&page);
      ogg_stream_pagein(&r.stream, &page);
      ogg_packet packet;
      while (packets < 3 && ogg_stream_packetout(&r.stream, &packet) == 1) {
        if (++packets == 1 && !is_vorbis_header(packet, IDENTIFICATION_HEADER)) return Refusal::NotOggVorbis;
        if (packets == 3) scan.setup.assign(packet.packet, packet.packet + packet.bytes);
      }
    }
    char* buffer = ogg_sync_buffer(&r.sync, 4096);
    if (buffer == nullptr) return Refusal::OutOfMemory;
    const size_t got = std::fread(buffer, 1, 4096, file);
    if (got == 0) return !r.stream_started ? Refusal::NotOggVorbis : packets == 3 ? Refusal::None : Refusal::Damaged;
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

// One codebook: its entries and lookup values, added to `values`. Refused when it is malformed
// or larger than MAX_CODEBOOK_ENTRIES, or when `values` passes MAX_CODEBOOK_VALUES.
Refusal weigh_codebook(oggpack_buffer& b, long bytes, long& values) {
  if (oggpack_read(&b, 24) != CODEBOOK_SYNC) return Refusal::Damaged;
  const long dim = oggpack_read(&b, 16);
  const long entries = oggpack_read(&b, 24);
  if (dim <= 0 || entries <= 0) return Refusal::Damaged;
  if (entries > MAX_CODEBOOK_ENTRIES) return Refusal::CodebookTooLarge;
  values += entries;
  if (values > MAX_CODEBOOK_VALUES) return Refusal::CodebooksTooLarge;
  if (oggpack_read(&b, 1) == 1) {  // ordered: a run of entries for each code length from the first
    for (long i = 0, length = oggpack_read(&b, 5) + 1; i < entries; ++length) {
      const long run = oggpack_read(&b, bits_for(entries - i));
      if (run < 0 || run > entries - i || length > 32) return Refusal::Damaged;
      i += run;
    }
  } else {
    const bool sparse = oggpack_read(&b, 1) == 1;
    for (long i = 0; i < entries; ++i) {
      if ((!sparse || oggpack_read(&b, 1) == 1) && oggpack_read(&b, 5) < 0) return Refusal::Damaged;
    }
  }
  const long lookup = oggpack_read(&b, 4);
  if (lookup == 1 || lookup == 2) {
    oggpack_read(&b, 32);
    oggpack_read(&b, 32);
    const long value_bits = oggpack_read(&b, 4) + 1;
    oggpack_read(&b, 1);
    values += entries * dim;  // unpacked for every entry, whichever the type
    if (values > MAX_CODEBOOK_VALUES) return Refusal::CodebooksTooLarge;
    const long stored = lookup == 1 ? lattice_values(entries, dim) : entries * dim;
    return skip_bits(b, bytes, stored * value_bits) ? Refusal::None : Refusal::Damaged;
  }
  return lookup == 0 ? Refusal::None : Refusal::Damaged;
}

// Refused unless the setup header declares codebooks within MAX_CODEBOOK_ENTRIES each and
// MAX_CODEBOOK_VALUES together.
Refusal bounded_codebooks(std::vector<unsigned char>& setup) {
  if (setup.size() < 8 || setup[0] != SETUP_HEADER) return Refusal::Damaged;
  oggpack_buffer b;
  oggpack_readinit(&b, setup.data(), static_cast<int>(setup.size()));
  oggpack_adv(&b, 7 * 8);  // the type and "vorbis"
  const long books = oggpack_read(&b, 8) + 1;
  long values = 0;
  for (long i = 0; i < books; ++i) {
    if (const Refusal why = weigh_codebook(b, static_cast<long>(setup.size()), values); why != Refusal::None) return why;
  }
  return Refusal::None;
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
Refusal usable_format(OggVorbis_File& vf, int& channels, int& rate) {
  const vorbis_info* info = ov_info(&vf, 0);
  if (info == nullptr) return Refusal::Damaged;
  if (info->channels != 1 && info->channels != 2) return Refusal::NotMonoOrStereo;
  if (info->rate < MIN_SOUND_RATE || info->rate > MAX_SOUND_RATE) return Refusal::RateOutOfRange;
  channels = info->channels;
  rate = static_cast<int>(info->rate);
  return Refusal::None;
}

// Decodes every sample into `out`, refusing a stream that is damaged or longer than `max_frames`
// (the length the file gives can be false).
Refusal decode_samples(OggVorbis_File& vf, long max_frames, Sound& out) {
  char buffer[4096];
  int link = 0;
  for (;;) {
    const long bytes = ov_read(&vf, buffer, sizeof buffer, 0 /*little-endian*/, 2, 1 /*signed*/, &link);
    if (bytes == 0) return Refusal::None;
    if (bytes < 0) return Refusal::Damaged;
    const auto* samples = reinterpret_cast<const int16_t*>(buffer);
    out.samples.insert(out.samples.end(), samples, samples + bytes / 2);
    if (static_cast<long>(out.samples.size()) > max_frames * out.channels) return Refusal::TooLong;
  }
}

Refusal decode(const std::string& path, Sound& out) {
  Refusal why = Refusal::None;
  const FilePtr file = open_to_decode(path, why);
  if (file == nullptr) return why;
  struct stat info;
  if (fstat(fileno(file.get()), &info) != 0) return Refusal::Unreadable;
  if (info.st_size > MAX_SOUND_FILE_BYTES) return Refusal::SoundFileTooLarge;
  StreamScan scan;
  if ((why = scan_stream(file.get(), scan)) != Refusal::None) return why;
  if ((why = bounded_codebooks(scan.setup)) != Refusal::None) return why;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return Refusal::Unreadable;
  // Opened as a stream that cannot seek, libvorbisfile reads the pages once, in order, as the scan
  // did: its searches from the end (for the length, for further streams) would meet pages the
  // scan never saw, hidden inside others, and keep a few bytes when they fail.
  VorbisFile v;
  const int opened = ov_open_callbacks(file.get(), &v.vf, nullptr, 0, OV_CALLBACKS_STREAMONLY_NOCLOSE);
  v.open = opened == 0;
  if (!v.open) return opened == OV_ENOTVORBIS ? Refusal::NotOggVorbis : Refusal::Damaged;
  Sound sound;
  if ((why = usable_format(v.vf, sound.channels, sound.rate)) != Refusal::None) return why;
  const long max_frames = static_cast<long>(MAX_SOUND_SECONDS) * sound.rate;
  if (scan.frames < 0) return Refusal::Damaged;
  if (scan.frames > max_frames) return Refusal::TooLong;
  sound.samples.reserve(static_cast<size_t>(scan.frames) * sound.channels);
  if ((why = decode_samples(v.vf, max_frames, sound)) != Refusal::None) return why;
  // The decoder stops quietly before a page that a cut has left incomplete: the stream must
  // have been read to the file's last byte.
  if (ov_raw_tell(&v.vf) != info.st_size) return Refusal::Damaged;
  out = std::move(sound);
  return Refusal::None;
}

}  // namespace

bool decode_ogg_vorbis(const std::string& path, Sound& out, Refusal* why) {
  Refusal refusal;
  try {
    refusal = decode(path, out);
  } catch (const std::bad_alloc&) {
    refusal = Refusal::OutOfMemory;
  }
  if (why != nullptr) *why = refusal;
  return refusal == Refusal::None;
}

}  // namespace rt
