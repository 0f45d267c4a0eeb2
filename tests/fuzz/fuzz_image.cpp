// Fuzzing the picture loader: any bytes as a PNG file, its chunks' checksums made right first so
// that changed bytes reach the decoder. Loading gives -1 or an image no larger than the cap, the
// tools' RGBA reading agrees with the game's, a refusal says why, and nothing crashes, hangs or
// takes runaway memory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/core/decoders.h"
#include "platform/core/runtime_core.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/checksums.h"
#include "support/file_bytes.h"
#include "support/game_harness.h"

namespace {

bool within_cap(int side) { return side >= 1 && side <= static_cast<int>(rt::MAX_PICTURE_SIDE); }

}  // namespace

// A folder of our own for the picture, removed again when the fuzzer exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static harness::GameFolder folder{std::filesystem::path()};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string png(reinterpret_cast<const char*>(data), size);
  checksums::fix_png(png);
  file_bytes::write("picture.png", png);
  headless::reset();  // forgets the images of the last input
  const int32_t handle = load_image_file("picture.png", 256);
  rt::Picture rgba;
  rt::Refusal why = rt::Refusal::None;
  const bool read = rt::decode_png("picture.png", 4, rgba, &why);
  if ((handle != -1) != read || read != (why == rt::Refusal::None)) std::abort();
  if (handle == -1) return 0;
  const rt::Image* image = rt::image_of(handle);
  if (!within_cap(image->width) || !within_cap(image->height)) std::abort();
  if (image->width != rgba.width || image->height != rgba.height) std::abort();
  return 0;
}
