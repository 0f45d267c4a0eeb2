// assetgen: writes the game's whole asset set (sprite sheet, star layers, course, sounds)
// from the art sources, byte for byte the same on every run.
//
//   assetgen --art <art folder> --out <assets folder> [--preview <png>]
//
// The preview (for reviewing the art, not part of the assets) shows the sheet enlarged with
// every frame's box and number; a second picture beside it shows the whole course.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "course.h"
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

void write_file(const std::vector<uint8_t>& bytes, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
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
  write_png(sheet, o.out_dir + "/sprite-sheet-medium-res-256.png");
  const auto layers = build_star_layers();
  for (size_t i = 0; i < layers.size(); ++i)
    write_png(layers[i], o.out_dir + "/stars-" + std::to_string(i + 1) + ".png");

  const Course course = build_course(o.art_dir + "/course.txt");
  if (!o.preview.empty()) {
    write_preview(sheet, o.preview);
    write_course_preview(sheet, layers[0], course, course_preview_path(o.preview));
  }
  write_file(course.bytes, o.out_dir + "/game-data.bin");

  const auto sounds = synthesise_sounds();
  for (size_t i = 0; i < sounds.size(); ++i)
    write_ogg_vorbis(sounds[i].samples, kSampleRate, kFirstSerial + int(i), o.out_dir + "/" + sounds[i].name + ".ogg");

  std::printf("assetgen: stage columns");
  for (const auto& stage : course.stages) std::printf(" %zu", stage.size());
  std::printf(", course %zu bytes\n", course.bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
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
