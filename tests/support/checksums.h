// Checksums made right again after bytes inside a PNG or Ogg file were changed, so that the
// change reaches the decoder instead of being refused by the file format's own check. Whoever
// includes this links zlib and libogg.
#pragma once

#include <ogg/ogg.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace checksums {
namespace detail {

constexpr size_t PNG_SIGNATURE = 8;
constexpr size_t OGG_PAGE_HEADER = 27;

inline uint32_t be32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace detail

// The CRC of every PNG chunk after the signature, as far as the chunks are whole.
inline void fix_png(std::string& png) {
  // A chunk: its data's length, its type, the data, then the CRC of type and data.
  for (size_t at = detail::PNG_SIGNATURE; at + 12 <= png.size();) {
    const size_t length = detail::be32(png, at);
    if (length > png.size() - at - 12) return;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(&png[at + 4]), static_cast<uInt>(length + 4));
    for (size_t i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

// The checksum of every Ogg page, as far as the pages are whole.
inline void fix_ogg(std::string& ogg) {
  // A page: "OggS", its header with the number of segments last, their lengths, then the body.
  for (size_t at = 0; at + detail::OGG_PAGE_HEADER <= ogg.size() && ogg.compare(at, 4, "OggS") == 0;) {
    const size_t segments = static_cast<uint8_t>(ogg[at + detail::OGG_PAGE_HEADER - 1]);
    if (at + detail::OGG_PAGE_HEADER + segments > ogg.size()) return;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += static_cast<uint8_t>(ogg[at + detail::OGG_PAGE_HEADER + i]);
    const size_t header = detail::OGG_PAGE_HEADER + segments;
    if (body > ogg.size() - at - header) return;
    auto* bytes = reinterpret_cast<unsigned char*>(&ogg[at]);
    ogg_page page{bytes, static_cast<long>(header), bytes + header, static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

}  // namespace checksums
