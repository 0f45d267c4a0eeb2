#include "png_bombs.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace png_bombs {
namespace {

constexpr size_t TEXT_BYTES = 8'000'000;  // libpng's largest chunk, inflated, by default
constexpr uint8_t SUB_FILTER = 1;         // each byte less the byte of the pixel to its left
constexpr uint8_t PAETH_FILTER = 4;

std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string chunk(const char* type, const std::string& data) {
  const std::string typed = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return be32(static_cast<uint32_t>(data.size())) + typed + be32(static_cast<uint32_t>(crc));
}

std::string deflated_zeros(size_t count) {
  const std::string zeros(count, '\0');
  uLongf size = compressBound(static_cast<uLong>(count));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()),
            static_cast<uLong>(count), Z_BEST_COMPRESSION);
  out.resize(size);
  return out;
}

// A text chunk's data: its keyword, then the compression fields of its type, then the text.
std::string text_chunk(const std::string& type, const std::string& deflated) {
  const std::string keyword = std::string("Comment") + '\0';
  const std::string fields = type == "iTXt" ? std::string("\x01\x00\x00\x00", 4)  // compressed, by deflate, no language
                                            : std::string(1, '\0');               // by deflate
  return keyword + fields + deflated;
}

// The rows of the picture, each its filter byte and then its bytes, passed to `take` one by one.
// An interlaced picture's rows are those of its seven passes, one after another.
template <typename Take>
void for_each_row(const Bomb& bomb, Take take) {
  std::vector<uint8_t> row;
  if (bomb.pixels == Pixels::Noise16) {
    struct Pass { int x, y, dx, dy; };
    constexpr Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::mt19937 random(7);
    for (const Pass& pass : ADAM7) {
      const int width = (bomb.side - pass.x + pass.dx - 1) / pass.dx;
      const int height = (bomb.side - pass.y + pass.dy - 1) / pass.dy;
      for (int y = 0; y < height && width > 0; ++y) {
        row.resize(1 + 8 * static_cast<size_t>(width));
        row[0] = PAETH_FILTER;
        for (size_t i = 1; i < row.size(); ++i) row[i] = static_cast<uint8_t>(random());
        take(row);
      }
    }
    return;
  }
  // Pixel x of row y holds the colour y x side + x (its low 24 bits) for every colour, which the
  // Sub filter turns into runs of 0 0 1 that deflate to almost nothing.
  for (int y = 0; y < bomb.side; ++y) {
    const auto colour_at = [&](int x) -> uint32_t {
      return bomb.pixels == Pixels::EveryColour ? (static_cast<uint32_t>(y) * bomb.side + x) & 0xFFFFFF : 0x406080;
    };
    row.assign(1 + 3 * static_cast<size_t>(bomb.side), 0);
    row[0] = SUB_FILTER;
    for (int x = 0; x < bomb.side; ++x) {
      const uint32_t colour = colour_at(x), left = x == 0 ? 0 : colour_at(x - 1);
      for (int c = 0; c < 3; ++c) {
        row[1 + 3 * x + c] = static_cast<uint8_t>((colour >> (16 - 8 * c)) - (left >> (16 - 8 * c)));
      }
    }
    take(row);
  }
}

// The picture's rows through deflate, out as IDAT chunks.
void write_pixels(std::ofstream& out, const Bomb& bomb) {
  z_stream z{};
  deflateInit(&z, bomb.pixels == Pixels::Noise16 ? Z_NO_COMPRESSION : Z_BEST_SPEED);
  std::string deflated(1 << 20, '\0');
  const auto put = [&](const uint8_t* bytes, size_t size, int flush) {
    z.next_in = const_cast<uint8_t*>(bytes);
    z.avail_in = static_cast<uInt>(size);
    do {
      z.next_out = reinterpret_cast<Bytef*>(deflated.data());
      z.avail_out = static_cast<uInt>(deflated.size());
      deflate(&z, flush);
      const size_t made = deflated.size() - z.avail_out;
      if (made > 0) out << chunk("IDAT", deflated.substr(0, made));
    } while (z.avail_out == 0);
  };
  for_each_row(bomb, [&](const std::vector<uint8_t>& row) { put(row.data(), row.size(), Z_NO_FLUSH); });
  put(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
}

}  // namespace

void write(const std::filesystem::path& path, const Bomb& bomb) {
  std::ofstream out(path, std::ios::binary);
  out << "\x89PNG\r\n\x1a\n";
  const std::string side = be32(static_cast<uint32_t>(bomb.side));
  const std::string format = bomb.pixels == Pixels::Noise16 ? std::string("\x10\x06\x00\x00\x01", 5)  // 16-bit RGBA, Adam7
                                                            : std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  out << chunk("IHDR", side + side + format);
  const std::string text = chunk(bomb.text_type, text_chunk(bomb.text_type, deflated_zeros(TEXT_BYTES)));
  for (int i = 0; i < bomb.text_chunks; ++i) out << text;
  const std::string empty = chunk("prVt", "");
  const long block = 1 << 16;
  std::string empties;
  for (long i = 0; i < std::min(bomb.empty_chunks, block); ++i) empties += empty;
  for (long left = bomb.empty_chunks; left > 0; left -= block) {
    out.write(empties.data(), static_cast<std::streamsize>(empty.size() * std::min(left, block)));
  }
  write_pixels(out, bomb);
  out << chunk("IEND", "");
}

}  // namespace png_bombs
