#include "vorbis_streams.h"

#include <ogg/ogg.h>

namespace vorbis_streams {
namespace {

constexpr long CODEBOOK_SYNC = 0x564342;
constexpr int CHANNELS = 2;

// The bits the format takes to write a number up to `value`.
int bits_for(long value) {
  int bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// One Vorbis packet written bit by bit, as the format packs them (least significant bit first).
class Packet {
 public:
  Packet() { oggpack_writeinit(&bits_); }
  ~Packet() { oggpack_writeclear(&bits_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  Packet& put(unsigned long value, int width) {
    oggpack_write(&bits_, value, width);
    return *this;
  }
  // The type byte and "vorbis" that start each of the three headers.
  Packet& header(int type) {
    put(static_cast<unsigned long>(type), 8);
    for (const char c : std::string("vorbis")) put(static_cast<unsigned char>(c), 8);
    return *this;
  }
  // An ordered codebook of `entries` one-dimensional entries without lookup values, its code
  // lengths a complete prefix code: of `entries` codes, 2^L - entries are L - 1 bits long and the
  // rest L, two runs of lengths whatever the number of entries.
  Packet& codebook(long entries) {
    const int longest = bits_for(entries - 1);
    const long shorter = (1L << longest) - entries;
    put(CODEBOOK_SYNC, 24).put(1, 16).put(static_cast<unsigned long>(entries), 24);
    put(1, 1).put(static_cast<unsigned long>(longest - (shorter > 0 ? 1 : 0) - 1), 5);  // ordered, from that length
    if (shorter > 0) put(static_cast<unsigned long>(shorter), bits_for(entries));
    put(static_cast<unsigned long>(entries - shorter), bits_for(entries - shorter));
    return put(0, 4);  // no lookup values
  }
  // Appends the packet to the stream as its packet `number`, ending at sample `granule`, and the
  // pages it completes to `ogg`; `flush` ends a page after it.
  void end(ogg_stream_state& stream, long number, std::string& ogg, ogg_int64_t granule, bool last, bool flush) {
    ogg_packet packet{oggpack_get_buffer(&bits_), oggpack_bytes(&bits_), number == 0, last, granule, number};
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      ogg.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
      ogg.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
  }

 private:
  oggpack_buffer bits_;
};

}  // namespace

std::string silence(const Silence& sound) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string ogg;
  const auto exponent = static_cast<unsigned long>(sound.block_exponent);
  Packet().header(1).put(0, 32).put(CHANNELS, 8).put(static_cast<unsigned long>(sound.rate), 32).put(0, 32)
      .put(0, 32).put(0, 32).put(exponent, 4).put(exponent, 4).put(1, 1).end(stream, 0, ogg, 0, false, true);
  Packet().header(3).put(0, 32).put(0, 32).put(1, 1).end(stream, 1, ogg, 0, false, true);
  Packet setup;
  setup.header(5).put(sound.unused_codebooks.size(), 8).codebook(2);
  for (const long entries : sound.unused_codebooks) setup.codebook(entries);
  setup.put(0, 6).put(0, 16);                                              // one time-domain placeholder
  setup.put(0, 6).put(1, 16).put(0, 5).put(1, 2).put(exponent - 1, 4);     // one floor of type 1, without partitions
  setup.put(0, 6).put(0, 16).put(0, 24).put(0, 24).put(31, 24)             // one residue of type 0: nothing coded
      .put(0, 6).put(0, 8).put(0, 3).put(0, 1);                            // one class, its book the first codebook
  setup.put(0, 6).put(0, 16).put(0, 1).put(0, 1).put(0, 2)                 // one mapping, with no coupling
      .put(0, 8).put(0, 8).put(0, 8);                                      // floor 0 and residue 0 for every channel
  setup.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8);               // one mode: short blocks, mapping 0
  setup.put(1, 1).end(stream, 2, ogg, 0, false, true);
  // Each audio packet: its type bit, then each channel's floor marked unused; no mode bits with
  // one mode. The first gives no samples, each further one half a block.
  const long frames = static_cast<long>(static_cast<double>(sound.rate) * sound.seconds);
  const long per_packet = 1L << (sound.block_exponent - 1);
  const long packets = (frames + per_packet - 1) / per_packet + 1;
  for (long i = 0; i < packets; ++i) {
    const bool last = i == packets - 1;
    Packet().put(0, 1 + CHANNELS).end(stream, 3 + i, ogg, last ? frames : i * per_packet, last, last);
  }
  ogg_stream_clear(&stream);
  return ogg;
}

}  // namespace vorbis_streams
