// Hostile pictures and sounds given to the whole game, terravex-replay run as a child process.
// A file the game refuses must end start-up at the load-error screen naming the file, with one
// line on stderr that says why, and end the program with exit code 0 after the key; a file within
// the caps that is merely costly must load, and start-up go on into play. Either way within a
// stated peak of memory and processor time. Every file is made here, from bytes, by the project's
// own encoders or by the writers of png_bombs and vorbis_streams.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>

#include "assetgen/ogg_vorbis.h"
#include "platform/core/decoders.h"
#include "png_bombs.h"
#include "png_io/png_io.h"
#include "replay_run.h"
#include "support/checksums.h"
#include "support/file_bytes.h"
#include "vorbis_streams.h"

namespace fs = std::filesystem;

namespace {

// Start-up of the game with its own assets peaks at about 8 MB (the figure counts the few MB of
// this test's own memory the child starts with); a bad file may take no more than four times that.
constexpr long PEAK_KB_BOUND = 32 * 1024;
// A picture as large as the caps allow takes 4 bytes a pixel while it is mapped to the palette,
// 64 MB at 4096 x 4096: start-up with one peaks at 71 MB. A minute of stereo sound at 192 kHz,
// 46 MB decoded, peaks at 53 MB.
constexpr long LARGE_PEAK_KB_BOUND = 128 * 1024;
// Start-up with the costliest file within the caps took 2.2 to 3.1 s of processor time here, idle
// or busy (a picture of 4096 x 4096 pixels, 16-bit RGBA, interlaced, Paeth-filtered noise), with any
// other file 1.1 s at most; the bound is about three times that, for a busy machine of two cores.
// (Before the caps and limits of today a thousand text chunks took 21 s, a picture of every colour
// 12 s and 790 MB.)
constexpr double CPU_SECONDS_BOUND = 8;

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

// One second of stereo silence with codebooks of these sizes that nothing uses.
std::string silence_with_codebooks(std::vector<long> entries) {
  return vorbis_streams::silence({.unused_codebooks = std::move(entries)});
}

// The longest, highest-rate and fullest sound within the caps: 59.5 s of stereo noise at 192 kHz,
// encoded at the highest quality into 15.2 MB.
std::string longest_fullest_sound() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
  std::vector<float> samples(2 * static_cast<size_t>(59.5 * rt::MAX_SOUND_RATE));
  for (float& sample : samples) sample = noise(random);
  return encoded(samples, rt::MAX_SOUND_RATE, 2, 1.0f);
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
  // What the game says of it on stderr after "cannot load PATH: "; null for a file that loads.
  const char* reason;
  long peak_kb_bound = PEAK_KB_BOUND;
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
// A generated asset followed by zeros up to `size` bytes, which take no room on the disk.
Maker grown_to(const char* asset, uintmax_t size) {
  return [asset, size](const fs::path& file, const fs::path& generated) {
    fs::copy_file(generated / asset, file);
    fs::resize_file(file, size);
  };
}
Maker png_bomb(const png_bombs::Bomb& bomb) {
  return [bomb](const fs::path& file, const fs::path&) { png_bombs::write(file, bomb); };
}
void nothing_at(const fs::path&, const fs::path&) {}
void pipe_at(const fs::path& file, const fs::path&) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }
void folder_at(const fs::path& file, const fs::path&) { fs::create_directory(file); }
void device_at(const fs::path& file, const fs::path&) { fs::create_symlink("/dev/zero", file); }

// The lines the game printed on stderr for files it could not load.
std::vector<std::string> load_failures(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("terravex: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// True when a frame of the trace reports a runtime error.
bool reports_errors(const std::string& trace) { return std::regex_search(trace, std::regex("\"errors\":\\[[^\\]]")); }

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

  // Start-up and `frames` frames over the folder's assets, traced on the standard output.
  replay_run::Result run_game(int frames) const {
    return replay_run::run({"--assets", (dir_ / "assets").string(), "--dir", (dir_ / "run").string(), "--frames",
                            std::to_string(frames), "--trace", "-"},
                           dir_);
  }

  fs::path generated_;
  fs::path dir_;
};

class BadAssetTest : public AssetFolderTest, public testing::WithParamInterface<BadFile> {
 protected:
  // Puts the case's file in its asset's place and runs start-up and a frame: a refused file ends
  // it at the load-error screen naming `named`, with the one line on stderr that names `path`
  // and says why; a file that loads lets the frame run, without a word.
  void expect_outcome(const std::string& path, const std::string& named) {
    const BadFile& bad = GetParam();
    const fs::path file = dir_ / "assets" / bad.asset;
    fs::remove(file);
    bad.make(file, generated_);
    const replay_run::Result result = run_game(1);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (bad.reason != nullptr) {
      EXPECT_EQ(load_failures(result.err), std::vector<std::string>{"terravex: cannot load " + path + ": " + bad.reason});
      EXPECT_NE(result.err.find("program ended in frame 0 (end_program, exit code 0)"), std::string::npos)
          << result.err;
      EXPECT_NE(result.err.find("| Unable to load " + named + "\n| Please make sure EXE is in same folder as terravex\n"),
                std::string::npos)
          << result.err;
      EXPECT_NE(result.err.find("| Press any key to continue"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(load_failures(result.err), std::vector<std::string>{});
      EXPECT_NE(result.err.find("ran 1 frames"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(reports_errors(result.out)) << "no runtime error is reported";
    EXPECT_LT(result.peak_kb, bad.peak_kb_bound);
    EXPECT_LT(result.cpu_seconds, CPU_SECONDS_BOUND);
    RecordProperty("peak_kb", std::to_string(result.peak_kb));
    RecordProperty("cpu_ms", std::to_string(static_cast<long>(result.cpu_seconds * 1000)));
  }
};

class BadPictureTest : public BadAssetTest {};

TEST_P(BadPictureTest, EndsAtTheLoadErrorScreenSayingWhyOrLoads) {
  const std::string path = std::string("./assets/") + GetParam().asset;
  expect_outcome(path, path);
}

constexpr const char* NOT_PNG = "not a PNG file";
constexpr const char* DAMAGED = "damaged or cut short";
constexpr const char* TOO_MANY_PIXELS = "larger than 4096 x 4096 pixels";
constexpr const char* NOT_REGULAR = "not a regular file";
constexpr const char* LOADS = nullptr;

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadPictureTest,
    testing::Values(
        BadFile{"Missing", "stars-3.png", nothing_at, "no such file"},
        BadFile{"Empty", "sprite-sheet-medium-res-256.png", file_of([] { return std::string(); }), NOT_PNG},
        BadFile{"Text", "sprite-sheet-medium-res-256.png", file_of([] { return std::string("not a picture"); }), NOT_PNG},
        BadFile{"Truncated", "sprite-sheet-medium-res-256.png", cut("sprite-sheet-medium-res-256.png", 0.5), DAMAGED},
        BadFile{"TruncatedLaterInStartUp", "stars-2.png", cut("stars-2.png", 0.5), DAMAGED},
        BadFile{"Garbage", "stars-1.png", file_of([] { return garbage(4096); }), NOT_PNG},
        BadFile{"PngSignatureThenGarbage", "stars-1.png", file_of([] { return PNG_SIGNATURE + garbage(4096); }), DAMAGED},
        BadFile{"ChecksumOfItsHeaderWrong", "stars-2.png",
                [](const fs::path& file, const fs::path& generated) {
                  std::string png = file_bytes::read(generated / "stars-2.png");
                  png[PNG_SIGNATURE.size() + 8 + 13] ^= 1;  // the first byte of the IHDR chunk's checksum
                  file_bytes::write(file, png);
                },
                DAMAGED},
        BadFile{"TgaOfHugeSize", "stars-1.png", file_of(tga_of_huge_size), NOT_PNG},
        BadFile{"Pnm16Bit", "stars-3.png", file_of(pnm_16_bit), NOT_PNG},
        BadFile{"Gif", "stars-4.png", file_of([] { return other_format("GIF89a\xff\xff\xff\xff\x80\0\0", 13); }), NOT_PNG},
        BadFile{"Jpeg", "stars-4.png", file_of([] { return other_format("\xff\xd8\xff\xe0\0\x10JFIF\0", 11); }), NOT_PNG},
        BadFile{"HugeSizeInATinyFile", "stars-1.png", file_of([] { return png_claiming(100000, 100000); }), TOO_MANY_PIXELS},
        BadFile{"RowOfTwoBillionPixels", "stars-1.png", file_of([] { return png_claiming(0x7fffffff, 1); }), TOO_MANY_PIXELS},
        BadFile{"OneColumnOverTheSizeCap", "stars-1.png", file_of([] { return png_claiming(4097, 1); }), TOO_MANY_PIXELS},
        // Within the size cap, but its one row of pixels ends it: the rows it lacks take no memory.
        BadFile{"LargestSizeWithoutItsRows", "stars-2.png", file_of([] { return png_claiming(4096, 4096); }), DAMAGED},
        BadFile{"OneByteOverTheFileCap", "stars-3.png", grown_to("stars-3.png", rt::MAX_PICTURE_FILE_BYTES + 1),
                "larger than 160 MB"},
        BadFile{"Pipe", "stars-3.png", pipe_at, NOT_REGULAR},
        BadFile{"Folder", "sprite-sheet-medium-res-256.png", folder_at, NOT_REGULAR},
        BadFile{"Device", "stars-4.png", device_at, NOT_REGULAR},
        // A thousand text chunks of 8 MB each inflated, which libpng took 21 s to inflate.
        BadFile{"ThousandCompressedTexts", "stars-1.png", png_bomb({.text_chunks = 998}), LOADS},
        BadFile{"ThousandInternationalTexts", "stars-2.png", png_bomb({.text_chunks = 998, .text_type = "iTXt"}), LOADS},
        // Each of 16.7 million colours searched in the palette once: 10 s and a gigabyte, kept in a hash map.
        BadFile{"EveryColourOnce", "stars-4.png", png_bomb({.side = 4096, .pixels = png_bombs::Pixels::EveryColour}),
                LOADS, LARGE_PEAK_KB_BOUND},
        // The most pixels, the most work for each, and the file filled up to its cap with text
        // and chunks that libpng reads through.
        BadFile{"CostliestWithinTheCaps", "sprite-sheet-medium-res-256.png",
                png_bomb({.side = 4096, .pixels = png_bombs::Pixels::Noise16, .text_chunks = 998, .empty_chunks = 2'000'000}),
                LOADS, LARGE_PEAK_KB_BOUND}),
    case_name);

class BadSoundTest : public BadAssetTest {};

TEST_P(BadSoundTest, EndsAtTheLoadErrorScreenSayingWhyOrLoads) {
  const std::string asset = GetParam().asset;
  expect_outcome("assets/" + asset, asset.substr(0, asset.find('.')));  // the screen names the bare sound
}

// The generated laser.ogg with bytes of one of its headers changed.
Maker laser_with(char header, size_t offset, const std::string& replacement) {
  return [=](const fs::path& file, const fs::path& generated) {
    file_bytes::write(file, with_header_bytes(generated / "laser.ogg", header, offset, replacement));
  };
}

constexpr const char* NOT_VORBIS = "not an Ogg Vorbis file";
constexpr const char* CODEBOOK_TOO_LARGE = "a codebook of more than 65536 entries";
constexpr const char* TOO_LONG = "longer than 60 seconds";

INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadSoundTest,
    testing::Values(
        BadFile{"Missing", "engine.ogg", nothing_at, "no such file"},
        BadFile{"Empty", "laser.ogg", file_of([] { return std::string(); }), NOT_VORBIS},
        BadFile{"TruncatedInItsHeaders", "engine.ogg", cut("engine.ogg", 0.5), DAMAGED},
        BadFile{"TruncatedInItsSound", "explosion.ogg", cut("explosion.ogg", 0.9), DAMAGED},
        BadFile{"Garbage", "bomb.ogg", file_of([] { return garbage(4096); }), NOT_VORBIS},
        BadFile{"FirstPageOverwritten", "bomb.ogg",
                [](const fs::path& file, const fs::path& generated) {
                  std::string ogg = file_bytes::read(generated / "bomb.ogg");
                  file_bytes::write(file, ogg.replace(0, 64, std::string(64, 'x')));
                },
                DAMAGED},
        BadFile{"NoChannels", "laser.ogg", laser_with(1, 11, std::string(1, '\0')), DAMAGED},
        BadFile{"RateOfOneHertz", "laser.ogg", laser_with(1, 12, std::string("\x01\x00\x00\x00", 4)),
                "a rate outside 8000 to 192000 Hz"},
        BadFile{"BlockSizesTooLarge", "laser.ogg", laser_with(1, 28, "\xff"), DAMAGED},
        BadFile{"VendorNameLongerThanTheFile", "laser.ogg", laser_with(3, 7, "\xf0\xff\xff\x7f"), DAMAGED},
        BadFile{"GarbledCodebooks", "laser.ogg", laser_with(5, 40, garbage(600)), DAMAGED},
        // 256 codebooks of 2^23 - 1 entries in a few bytes: opening it, libvorbis alone took 2 GB.
        BadFile{"CodebooksOfMillionsOfEntries", "bomb.ogg",
                file_of([] { return silence_with_codebooks(std::vector<long>(255, (1L << 23) - 1)); }),
                CODEBOOK_TOO_LARGE},
        // libvorbis builds tables of 12 bytes an entry on the stack: this one overflowed a stack
        // of 8 MB, and the game died of it.
        BadFile{"CodebookOf900000Entries", "laser.ogg", file_of([] { return silence_with_codebooks({900'000}); }),
                CODEBOOK_TOO_LARGE},
        BadFile{"CodebookOneEntryOverTheLimit", "engine.ogg",
                file_of([] { return silence_with_codebooks({rt::MAX_CODEBOOK_ENTRIES + 1}); }), CODEBOOK_TOO_LARGE},
        BadFile{"CodebooksOverTheLimitTogether", "bomb.ogg",
                file_of([] { return silence_with_codebooks(std::vector<long>(4, rt::MAX_CODEBOOK_ENTRIES)); }),
                "codebooks of more than 262144 entries and values in all"},
        // The largest codebooks allowed, as many as the limit for all of them allows (the stream's
        // own codebook has two entries).
        BadFile{"CodebooksAtTheLimits", "explosion.ogg",
                file_of([] {
                  const long most = rt::MAX_CODEBOOK_ENTRIES;
                  return silence_with_codebooks({most, most, most, rt::MAX_CODEBOOK_VALUES - 3 * most - 2});
                }),
                LOADS},
        // The sound twice over, the second time as a stream of its own with another serial number.
        BadFile{"TwoChainedStreams", "laser.ogg",
                [](const fs::path& file, const fs::path& generated) {
                  const std::string once = file_bytes::read(generated / "laser.ogg");
                  std::string again = once;
                  for (size_t at = 0; (at = again.find("OggS", at)) != std::string::npos; at += 4) again[at + 14] ^= 1;
                  checksums::fix_ogg(again);
                  file_bytes::write(file, once + again);
                },
                "more than one stream"},
        BadFile{"SixChannels", "small-explosion.ogg", file_of(six_channel_tone), "neither mono nor stereo"},
        BadFile{"OneSecondOverTheLengthCap", "start-game.ogg", file_of([] { return silence(61); }), TOO_LONG},
        BadFile{"HourOfSilence", "explosion.ogg", file_of([] { return silence(3600); }), TOO_LONG},
        // Four gigabytes that take no room on the disk: the file's size alone refuses it.
        BadFile{"SoundThenFourGigabytesOfZeros", "laser.ogg", grown_to("laser.ogg", 4ull << 30), "larger than 16 MB"},
        BadFile{"Pipe", "fuel-warning.ogg", pipe_at, NOT_REGULAR},
        BadFile{"Folder", "rocket-explosion.ogg", folder_at, NOT_REGULAR},
        BadFile{"Device", "laser.ogg", device_at, NOT_REGULAR},
        BadFile{"LongestFullestWithinTheCaps", "start-game.ogg", file_of(longest_fullest_sound), LOADS,
                LARGE_PEAK_KB_BOUND}),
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
  EXPECT_EQ(load_failures(result.err), std::vector<std::string>{});
}

}  // namespace
