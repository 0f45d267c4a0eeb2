// Fuzzing the sound loader: any bytes as an Ogg Vorbis file, its pages' checksums made right
// first so that changed bytes reach the Vorbis decoder. A decoded sound is mono or stereo at a
// rate in range and no longer than the cap, a refusal says why, the headless runtime opens exactly
// the files the decoder accepts, and nothing crashes, hangs or takes runaway memory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/core/decoders.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "support/checksums.h"
#include "support/file_bytes.h"
#include "support/game_harness.h"

namespace {

bool within_limits(const rt::Sound& sound) {
  return (sound.channels == 1 || sound.channels == 2) && sound.rate >= rt::MIN_SOUND_RATE &&
         sound.rate <= rt::MAX_SOUND_RATE && sound.samples.size() % sound.channels == 0 &&
         sound.frames() <= static_cast<long>(rt::MAX_SOUND_SECONDS) * sound.rate;
}

}  // namespace

// A folder of our own for the sound, removed again when the fuzzer exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static harness::GameFolder folder{std::filesystem::path()};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string ogg(reinterpret_cast<const char*>(data), size);
  checksums::fix_ogg(ogg);
  file_bytes::write("sound.ogg", ogg);
  rt::Sound sound;
  rt::Refusal why = rt::Refusal::None;
  const bool decoded = rt::decode_ogg_vorbis("sound.ogg", sound, &why);
  if (decoded != (why == rt::Refusal::None) || (decoded && !within_limits(sound))) std::abort();
  headless::reset();
  if ((sound_open("sound.ogg") > 0) != decoded) std::abort();
  return 0;
}
