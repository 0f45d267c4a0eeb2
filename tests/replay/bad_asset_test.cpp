// Hostile pictures and sounds given to the whole game, terravex-replay run as a child process:
// each must end start-up at the load-error screen naming the file, end the program with exit
// code 0 after the key, and stay within a stated peak of memory. Every file is made here, from
// bytes or by the project's own encoders.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>

#include "assetgen/ogg_vorbis.h"
#include "platform/core/decoders.h"
#include "png_io/png_io.h"
#include "replay_run.h"
#include "support/checksums.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Start-up of the game with its own assets peaks at about 8 MB (the figure counts the few MB of
// this test's own memory the child starts with); a bad file may take no more than four times that.
constexpr long PEAK_KB_BOUND = 32 * 1024;

std::string garbage(size_t size) {
  std::mt19937 random(12);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// ---- Pictures ----

const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// A 1 x 1 RGB PNG whose header then claims another size, its checksum made right again: the
// decoder must believe the header and still refuse the file.
std::string png_claiming(uint32_t width, uint32_t height) {
  const fs::path path = fs::temp_directory_path() / ("terravex-one-pixel-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(png_io::write(path.string(), {1, 1, 3, {10, 20, 30}}));
  std::string png = file_bytes::read(path);
  fs::remove(path);
  const size_t ihdr_data = PNG_SIGNATURE.size() + 8;  // after the chunk's length and type
  for (int i = 0; i < 4; ++i) {
    png[ihdr_data + i] = static_cast<char>(width >> (24 - 8 * i));
    png[ihdr_data + 4 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  checksums::fix_png(png);
  return png;
}

// An uncompressed true-colour TGA header of 65535 x 65535 and 31 bytes of pixels: 49 bytes.
std::string tga_of_huge_size() {
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\xff', '\xff', '\xff', '\xff', 24, 0};
  return tga + std::string(31, '\x7f');
}

// The first bytes of a file of another format, then garbage.
std::string other_format(const char* magic, size_t size) { return std::string(magic, size) + garbage(64); }

// A 16-bit binary PNM that promises 8 x 8 pixels and holds far fewer: 119 bytes.
std::string pnm_16_bit() {
  const std::string header = "P6\n8 8\n65535\n";
  return header + std::string(119 - header.size(), '\x40');
}

// ---- Sounds ----

std::string encoded(const std::vector<float>& samples, int rate, int channels, float quality = 0.4f) {
  const fs::path path = fs::temp_directory_path() / ("terravex-sound-" + std::to_string(getpid()) + ".ogg");
  assetgen::write_ogg_vorbis(samples, rate, 1, path.string(), channels, quality);
  std::string ogg = file_bytes::read(path);
  fs::remove(path);
  return ogg;
}

std::string silence(double seconds) { return encoded(std::vector<float>(size_t(8000 * seconds), 0.0f), 8000, 1); }

std::string six_channel_tone() {
  std::vector<float> samples;
  for (int i = 0; i < 4000; ++i) {
    for (int c = 0; c < 6; ++c) samples.push_back(0.3f * std::sin(0.05f * static_cast<float>(i * (c + 1))));
  }
  return encoded(samples, 22050, 6);
}

// Vorbis headers written bit by bit, as the format packs them (least significant bit first).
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
  Packet& header(int type) {
    put(static_cast<unsigned long>(type), 8);
    for (const char c : std::string("vorbis")) put(static_cast<unsigned char>(c), 8);
    return *this;
  }
  // Appends the packet to the stream, numbered `number`, and its pages to `ogg`.
  void end(ogg_stream_state& stream, long number, std::string& ogg) {
    ogg_packet packet{oggpack_get_buffer(&bits_), oggpack_bytes(&bits_), number == 0, 0, 0, number};
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
      ogg.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
      ogg.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }
  }

 private:
  oggpack_buffer bits_;
};

// Headers of an 18 KB file whose setup header declares 256 codebooks of 2^23 - 1 entries, each in
// a few bytes by runs of code lengths: opening it, libvorbis alone took 2 GB.
std::string codebooks_of_millions_of_entries() {
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string ogg;
  Packet().header(1).put(0, 32).put(1, 8).put(22050, 32).put(0, 32).put(0, 32).put(0, 32).put(8, 4).put(11, 4)
      .put(1, 1).end(stream, 0, ogg);
  Packet().header(3).put(0, 32).put(0, 32).put(1, 1).end(stream, 1, ogg);
  Packet setup;
  setup.header(5).put(255, 8);  // 256 codebooks
  const long entries = (1L << 23) - 1;
  for (int book = 0; book < 256; ++book) {
    setup.put(0x564342, 24).put(1, 16).put(entries, 24).put(1, 1).put(0, 5);  // ordered, from length 1
    for (long i = 0, length = 1; i < entries; ++length) {
      const long run = std::min(1L << length, entries - i);
      int width = 0;
      for (long rest = entries - i; rest > 0; rest >>= 1) ++width;
      setup.put(static_cast<unsigned long>(run), width);
      i += run;
    }
    setup.put(0, 4);  // no lookup values
  }
  setup.end(stream, 2, ogg);
  ogg_stream_clear(&stream);
  return ogg;
}

// A generated sound with bytes of one of its Vorbis headers changed: `header` is 1
// (identification), 3 (comments) or 5 (codebooks and modes), `offset` counts from its type byte.
std::string with_header_bytes(const fs::path& sound, char header, size_t offset, const std::string& bytes) {
  std::string ogg = file_bytes::read(sound);
  const size_t start = ogg.find(std::string(1, header) + "vorbis");
  EXPECT_NE(start, std::string::npos);
  ogg.replace(start + offset, bytes.size(), bytes);
  checksums::fix_ogg(ogg);
  return ogg;
}

// ---- The cases ----

// Puts a file in an asset's place, given the place and the generated asset folder.
using Maker = std::function<void(const fs::path& file, const fs::path& generated)>;

// One bad file put in the place of an asset.
struct BadFile {
  const char* name;
  const char* asset;
  Maker make;
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

std::string case_name(const testing::TestParamInfo<BadFile>& info) { return info.param.name; }

// A file of the bytes `content` gives, made only when its case runs.
Maker file_of(std::function<std::string()> content) {
  return [content](const fs::path& file, const fs::path&) { file_bytes::write(file, content()); };
}
// The first part of a generated asset, `kept` of its length.
Maker cut(const char* asset, double kept) {
  return [asset, kept](const fs::path& file, const fs::path& generated) {
    const std::string whole = file_bytes::read(generated / asset);
    file_bytes::write(file, whole.substr(0, static_cast<size_t>(static_cast<double>(whole.size()) * kept)));
  };
}
void pipe_at(const fs::path& file, const fs::path&) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }
void folder_at(const fs::path& file, const fs::path&) { fs::create_directory(file); }
void device_at(const fs::path& file, const fs::path&) { fs::create_symlink("/dev/zero", file); }

// A copy of the generated assets in a folder of the test's own, and terravex-replay run over it.
class AssetFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    generated_ = fs::current_path() / "assets";  // tests run from the build folder
    std::string pattern = (fs::temp_directory_path() / "terravex-bad-asset-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy(generated_, dir_ / "assets");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Start-up and `frames` frames over the folder's assets.
  replay_run::Result run_game(int frames) const {
    return replay_run::run({"--assets", (dir_ / "assets").string(), "--dir", (dir_ / "run").string(), "--frames",
                            std::to_string(frames)},
                           dir_);
  }

  fs::path generated_;
  fs::path dir_;
};

class BadAssetTest : public AssetFolderTest, public testing::WithParamInterface<BadFile> {
 protected:
  // Puts the case's file in its asset's place, runs start-up and checks the load-error screen.
  void expect_load_error_naming(const std::string& named) {
    const BadFile& bad = GetParam();
    const fs::path file = dir_ / "assets" / bad.asset;
    fs::remove(file);
    bad.make(file, generated_);
    const replay_run::Result result = run_game(1);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("program ended in frame 0 (end_program, exit code 0)"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("| Unable to load " + named + "\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("| Press any key to continue"), std::string::npos) << result.err;
    EXPECT_LT(result.peak_kb, PEAK_KB_BOUND);
    RecordProperty("peak_kb", std::to_string(result.peak_kb));
  }
};

class BadPictureTest : public BadAssetTest {};

TEST_P(BadPictureTest, EndsAtTheLoadErrorScreenNamingItsPath) {
  expect_load_error_naming(std::string("./assets/") + GetParam().asset);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadPictureTest,
    testing::Values(
        BadFile{"Empty", "sprite-sheet-medium-res-256.png", file_of([] { return std::string(); })},
        BadFile{"Truncated", "sprite-sheet-medium-res-256.png", cut("sprite-sheet-medium-res-256.png", 0.5)},
        BadFile{"Garbage", "stars-1.png", file_of([] { return garbage(4096); })},
        BadFile{"PngSignatureThenGarbage", "stars-1.png", file_of([] { return PNG_SIGNATURE + garbage(4096); })},
        BadFile{"ChecksumOfItsHeaderWrong", "stars-2.png",
                [](const fs::path& file, const fs::path& generated) {
                  std::string png = file_bytes::read(generated / "stars-2.png");
                  png[PNG_SIGNATURE.size() + 8 + 13] ^= 1;  // the first byte of the IHDR chunk's checksum
                  file_bytes::write(file, png);
                }},
        BadFile{"TgaOfHugeSize", "stars-1.png", file_of(tga_of_huge_size)},
        BadFile{"Pnm16Bit", "stars-3.png", file_of(pnm_16_bit)},
        BadFile{"Gif", "stars-4.png", file_of([] { return other_format("GIF89a\xff\xff\xff\xff\x80\0\0", 13); })},
        BadFile{"Jpeg", "stars-4.png", file_of([] { return other_format("\xff\xd8\xff\xe0\0\x10JFIF\0", 11); })},
        BadFile{"HugeSizeInATinyFile", "stars-1.png", file_of([] { return png_claiming(100000, 100000); })},
        BadFile{"RowOfTwoBillionPixels", "stars-1.png", file_of([] { return png_claiming(0x7fffffff, 1); })},
        // Within the size cap, but its one row of pixels ends it: the rows it lacks take no memory.
        BadFile{"LargestSizeWithoutItsRows", "stars-2.png", file_of([] { return png_claiming(8192, 8192); })},
        BadFile{"Pipe", "stars-3.png", pipe_at},
        BadFile{"Folder", "sprite-sheet-medium-res-256.png", folder_at},
        BadFile{"Device", "stars-4.png", device_at}),
    case_name);

class BadSoundTest : public BadAssetTest {};

TEST_P(BadSoundTest, EndsAtTheLoadErrorScreenNamingTheSound) {
  const std::string asset = GetParam().asset;
  expect_load_error_naming(asset.substr(0, asset.find('.')));
}

// The generated laser.ogg with bytes of one of its headers changed.
Maker laser_with(char header, size_t offset, const std::string& replacement) {
  return [=](const fs::path& file, const fs::path& generated) {
    file_bytes::write(file, with_header_bytes(generated / "laser.ogg", header, offset, replacement));
  };
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadSoundTest,
    testing::Values(
        BadFile{"Empty", "laser.ogg", file_of([] { return std::string(); })},
        BadFile{"TruncatedInItsHeaders", "engine.ogg", cut("engine.ogg", 0.5)},
        BadFile{"TruncatedInItsSound", "explosion.ogg", cut("explosion.ogg", 0.9)},
        BadFile{"Garbage", "bomb.ogg", file_of([] { return garbage(4096); })},
        BadFile{"NoChannels", "laser.ogg", laser_with(1, 11, std::string(1, '\0'))},
        BadFile{"RateOfOneHertz", "laser.ogg", laser_with(1, 12, std::string("\x01\x00\x00\x00", 4))},
        BadFile{"BlockSizesTooLarge", "laser.ogg", laser_with(1, 28, "\xff")},
        BadFile{"VendorNameLongerThanTheFile", "laser.ogg", laser_with(3, 7, "\xf0\xff\xff\x7f")},
        BadFile{"GarbledCodebooks", "laser.ogg", laser_with(5, 40, garbage(600))},
        BadFile{"CodebooksOfMillionsOfEntries", "bomb.ogg", file_of(codebooks_of_millions_of_entries)},
        // The sound twice over, the second time as a stream of its own with another serial number.
        BadFile{"TwoChainedStreams", "laser.ogg",
                [](const fs::path& file, const fs::path& generated) {
                  const std::string once = file_bytes::read(generated / "laser.ogg");
                  std::string again = once;
                  for (size_t at = 0; (at = again.find("OggS", at)) != std::string::npos; at += 4) again[at + 14] ^= 1;
                  checksums::fix_ogg(again);
                  file_bytes::write(file, once + again);
                }},
        BadFile{"SixChannels", "small-explosion.ogg", file_of(six_channel_tone)},
        BadFile{"OneSecondOverTheLengthCap", "start-game.ogg", file_of([] { return silence(61); })},
        BadFile{"HourOfSilence", "explosion.ogg", file_of([] { return silence(3600); })},
        // Four gigabytes that take no room on the disk: the file's size alone refuses it.
        BadFile{"SoundThenFourGigabytesOfZeros", "laser.ogg",
                [](const fs::path& file, const fs::path& generated) {
                  fs::copy_file(generated / "laser.ogg", file);
                  fs::resize_file(file, 4ull << 30);
                }},
        BadFile{"Pipe", "fuel-warning.ogg", pipe_at},
        BadFile{"Folder", "rocket-explosion.ogg", folder_at},
        BadFile{"Device", "laser.ogg", device_at}),
    case_name);

// The weighing of codebooks lets through what the encoder makes at its extremes: the most and the
// largest codebooks come with the highest quality.
TEST(SoundDecoder, LoadsWhatTheEncoderMakesAtEveryQualityRateAndChannelCount) {
  const fs::path file = fs::temp_directory_path() / ("terravex-encoded-" + std::to_string(getpid()) + ".ogg");
  for (const int channels : {1, 2}) {
    for (const int rate : {8000, 22050, 44100, 192000}) {
      for (const float quality : {-0.1f, 0.4f, 0.7f, 1.0f}) {
        std::vector<float> samples;  // a tenth of a second
        for (int i = 0; i < rate / 10 * channels; ++i) {
          samples.push_back(0.3f * std::sin(0.01f * static_cast<float>(i)));
        }
        file_bytes::write(file, encoded(samples, rate, channels, quality));
        rt::Sound sound;
        EXPECT_TRUE(rt::decode_ogg_vorbis(file.string(), sound))
            << channels << " channels, " << rate << " Hz, quality " << quality;
      }
    }
  }
  fs::remove(file);
}

// The length cap is no lower than it says: a minute of sound loads, and start-up goes on.
TEST_F(AssetFolderTest, AMinuteOfSoundLoads) {
  file_bytes::write(dir_ / "assets" / "start-game.ogg", silence(60));
  const replay_run::Result result = run_game(2);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_NE(result.err.find("ran 2 frames"), std::string::npos) << result.err;
}

}  // namespace
