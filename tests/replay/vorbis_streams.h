// Ogg Vorbis streams written bit by bit here, without the encoder: for files whose headers no
// encoder would write, such as codebooks of a size that the decoder must refuse, and for the
// most packets a sound within the caps can hold.
#pragma once

#include <string>
#include <vector>

namespace vorbis_streams {

// A stream of stereo silence that plays: a codebook of two entries that its residue names, then
// codebooks that nothing uses, a floor that every audio packet leaves unused, and one packet of
// one byte for each half block.
struct Silence {
  long rate = 44100;
  double seconds = 1;
  int block_exponent = 11;             // blocks of 2^11 samples, from 2^6 to 2^13
  std::vector<long> unused_codebooks;  // the entries of each, at least 2; 255 codebooks at most
};

std::string silence(const Silence& sound);

}  // namespace vorbis_streams
