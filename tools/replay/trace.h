// The trace of terravex-replay: one JSON object per frame.
#pragma once

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace replay {

// What happened in one frame besides the shared state.
struct FrameRecord {
  int frame = 0;
  std::vector<headless::SoundOp> sounds;  // sound operations made in the frame, in order
  std::vector<int> errors;                // runtime errors reported in the frame
  std::string hash;                       // of the frame presented in it; empty for none
  bool ended = false;                     // the program ended in this frame
};

// The shared game state after the frame, with the record, as one JSON line (no newline).
std::string trace_line(const FrameRecord& record);

}  // namespace replay
