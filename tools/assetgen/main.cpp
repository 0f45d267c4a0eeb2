// assetgen: writes the game's whole asset set (sprite sheet, star layers, course, sounds)
// from the art sources, byte for byte the same on every run. Only a file whose bytes differ from
// what it makes is written, so a run over a correct set changes nothing, and one over a set that
// the game emptied or a person broke puts back what is wrong.
//
//   assetgen --art <art folder> --out <assets folder> [--preview <png>]
//
// The preview (for reviewing the art, not part of the assets) shows the sheet enlarged with
// every frame's box and number; a second picture beside it shows the whole course.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "course.h"
#include "file_update.h"
#include "ogg_vorbis.h"
#include "preview.h"
#include "sound_synth.h"
#include "sprite_sheet.h"
#include "star_layers.h"

namespace {

struct Options {
  std::string art_dir, out_dir, preview;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--art") o.art_dir = value;
    else if (flag == "--out") o.out_dir = value;
    else if (flag == "--preview") o.preview = value;
    else return false;
  }
  return argc % 2 == 1 && !o.art_dir.empty() && !o.out_dir.empty();
}

// Puts one generated file in place when what is there differs, and says so.
void put(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (assetgen::update_file(path, bytes)) std::printf("assetgen: wrote %s\n", path.c_str());
}

// The same for a file made by an encoder that writes to the path it is given. The encoder writes
// to an in-memory file, so its errors are told with the file they were for.
void put_encoded(const std::string& path, const std::function<void(const std::string& path)>& write) {
  std::vector<uint8_t> bytes;
  try {
    bytes = assetgen::encode_in_memory(write);
  } catch (const std::exception& e) {
    throw std::runtime_error("making " + path + ": " + e.what());
  }
  put(path, bytes);
}

// The course preview lies beside the sheet's: "x.png" gives "x-course.png".
std::string course_preview_path(const std::string& preview) {
  const size_t dot = preview.rfind('.');
  return (dot == std::string::npos ? preview : preview.substr(0, dot)) + "-course.png";
}

// Every sound gets its own fixed Ogg serial number.
constexpr int kFirstSerial = 0x54560001;

void generate(const Options& o) {
  using namespace assetgen;
  std::filesystem::create_directories(o.out_dir);
  const IndexedImage sheet = build_sprite_sheet(o.art_dir);
  put_encoded(o.out_dir + "/sprite-sheet-medium-res-256.png", [&](const std::string& path) { write_png(sheet, path); });
  const auto layers = build_star_layers();
  for (size_t i = 0; i < layers.size(); ++i)
    put_encoded(o.out_dir + "/stars-" + std::to_string(i + 1) + ".png",
                [&](const std::string& path) { write_png(layers[i], path); });

  const Course course = build_course(o.art_dir + "/course.txt");
  if (!o.preview.empty()) {
    put_encoded(o.preview, [&](const std::string& path) { write_preview(sheet, path); });
    put_encoded(course_preview_path(o.preview),
                [&](const std::string& path) { write_course_preview(sheet, layers[0], course, path); });
  }
  put(o.out_dir + "/game-data.bin", course.bytes);

  const auto sounds = synthesise_sounds();
  for (size_t i = 0; i < sounds.size(); ++i)
    put_encoded(o.out_dir + "/" + sounds[i].name + ".ogg", [&](const std::string& path) {
      write_ogg_vorbis(sounds[i].samples, kSampleRate, kFirstSerial + int(i), path);
    });

  std::printf("assetgen: stage columns");
  for (const auto& stage : course.stages) std::printf(" %zu", stage.size());
  std::printf(", course %zu bytes\n", course.bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails a write with an error instead of killing the generator.
  std::signal(SIGXFSZ, SIG_IGN);
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: assetgen --art <art folder> --out <assets folder> [--preview <png>]\n");
    return 2;
  }
  try {
    generate(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
