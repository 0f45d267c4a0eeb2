/*
 * Encodes float samples to an Ogg Vorbis file with libvorbis and libogg. write_ogg_vorbis opens
 * the file, sets up an Encoder and writes the three header packets. It then feeds the samples in
 * chunks, writing the pages that are finished after each one, and at last marks the end of the
 * stream and flushes the rest. The Encoder owns the library states and clears them in its
 * destructor, so they are released even when a page write throws. The FILE is closed by its
 * unique_ptr after that.
 */
#include "ogg_vorbis.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace assetgen {

namespace {

// Frames handed to the analysis at a time; the last chunk may be shorter.
constexpr int kChunk = 1024;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A page is its header followed by its body; a short write of either one throws.
void write_page(FILE* f, const ogg_page& page) {
  if (fwrite(page.header, 1, size_t(page.header_len), f) != size_t(page.header_len) ||
      fwrite(page.body, 1, size_t(page.body_len), f) != size_t(page.body_len))
    throw std::runtime_error("cannot write an Ogg page");
}

// The encoder's state, cleared in reverse order of setup whatever happens.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;

  Encoder(int channels, int rate, int serial, float quality) {
    vorbis_info_init(&info);
    // On refusal only info has been set up, so only info is cleared here. The destructor does not
    // run for a constructor that throws.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
      vorbis_info_clear(&info);
      throw std::runtime_error("the Vorbis encoder refuses the settings");
    }
    vorbis_comment_init(&comment);
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, serial);
  }
  ~Encoder() {
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The flush after the three packets puts the headers on pages of their own, so the audio starts
  // on a fresh page, as the Vorbis stream needs.
  void write_headers(FILE* f) {
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) write_page(f, page);
  }

  // Encodes every block the analysis has ready and writes the finished pages.
  void drain(FILE* f) {
    ogg_packet packet;
    ogg_page page;
    // blockout returns 1 while a block is ready. A block may give zero or more packets, and
    // pageout only hands back pages that are full.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // With nullptr, the analysis passes its packet on to the bitrate manager instead of
      // returning it.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) write_page(f, page);
      }
    }
  }

  void finish(FILE* f) {
    // After 0 frames are written, the last partial blocks and the end-of-stream packet come out of
    // drain.
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain(f);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) write_page(f, page);
  }
};

}  // namespace

void write_ogg_vorbis(const std::vector<float>& samples, int rate, int serial, const std::string& path,
                      int channels, float quality) {
  File f(fopen(path.c_str(), "wb"), fclose);
  if (!f) throw std::runtime_error("cannot write " + path);
  Encoder enc(channels, rate, serial, quality);
  enc.write_headers(f.get());
  // Samples left over that do not fill a whole frame are dropped by the division.
  const size_t frames = samples.size() / size_t(channels);
  for (size_t at = 0; at < frames; at += kChunk) {
    const int n = int(std::min<size_t>(kChunk, frames - at));
    // The buffer holds one float array per channel, so the interleaved input is split apart: with
    // 2 channels, channel 1 of frame 3 is samples[7].
    float** buffer = vorbis_analysis_buffer(&enc.dsp, n);
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < n; ++i) buffer[c][i] = samples[(at + size_t(i)) * size_t(channels) + size_t(c)];
    vorbis_analysis_wrote(&enc.dsp, n);
    enc.drain(f.get());
  }
  enc.finish(f.get());
}

}  // namespace assetgen
