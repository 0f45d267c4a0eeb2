// The frame log, for measuring the window from outside (bench/measure_window.py): when
// TVX_FRAME_LOG names a file, the window thread writes a line for each frame it shows: when the
// game handed it over and when it was shown (steady clock, microseconds), and 1 when anything was
// drawn for it or 0 when it was identical to the frame before. Off unless asked for.
#include <cstdio>
#include <cstdlib>

#include "platform/window/window_runtime.h"

namespace win {
namespace {

std::FILE* open_log() {
  const char* path = std::getenv("TVX_FRAME_LOG");
  std::FILE* log = path != nullptr ? std::fopen(path, "w") : nullptr;
  if (log != nullptr) std::setvbuf(log, nullptr, _IOLBF, 0);  // whole lines, whenever the program ends
  return log;
}

}  // namespace

void log_frame(const Frame& frame, bool drawn) {
  static std::FILE* const log = open_log();
  if (log == nullptr) return;
  std::fprintf(log, "%lld %lld %d\n", static_cast<long long>(frame.handed_over_us),
               static_cast<long long>(steady_us()), drawn ? 1 : 0);
}

}  // namespace win
