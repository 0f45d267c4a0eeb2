// Helpers shared by the runtime core's image code (not part of the runtime's interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// Index of the palette entry nearest to (r, g, b), the lowest index winning ties.
int nearest_euclidean(const uint32_t* palette, int r, int g, int b);  // by squared RGB distance
int nearest_manhattan(const uint32_t* palette, int r, int g, int b);  // by the sum of |differences|
// nearest_euclidean over the default palette, the same index for every colour, found in a few
// distances instead of 256: for mapping pictures of any number of colours.
int nearest_default_euclidean(int r, int g, int b);

// Copies count pixels, leaving the destination's pixel wherever the source's is `clear`, 16 at a time.
void copy_row_skipping(const uint8_t* from, uint8_t* to, size_t count, uint8_t clear);

// The source position for each of `count` destination positions stretched from the span
// [s1, s2]: the first takes s1, the last s2, the ones between the nearest by proportion.
// Positions outside the source (of `source_size`) are -1 and are not drawn.
std::vector<int32_t> stretch_map(long s1, long s2, int count, int source_size);

// How one row is stretched: the column map, the run of destination columns inside the source,
// and that run cut into blocks of 16 with each block's source start and byte shuffle.
struct StretchPlan {
  struct Block {
    int x;               // first destination column
    int source;          // source column of the shuffle's byte 0; -1: the block goes column by column
    uint8_t shuffle[16];
  };
  std::vector<int32_t> cols;
  int begin = 0, end = 0;  // destination columns [begin, end) take a source column
  std::vector<Block> blocks;
  int tail = 0;  // columns [tail, end) after the last whole block
};
StretchPlan plan_stretch(long s1, long s2, int count, int source_size);

// Writes the destination row's columns [plan.begin, plan.end) from the source row; source
// pixels equal to `clear` (-1 for none) are skipped. It shuffles blocks where the CPU can
// (cpu_shuffles_blocks), else goes column by column; tests run each way on any CPU.
void stretch_row(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear);
bool cpu_shuffles_blocks();
void stretch_row_by_blocks(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear);
void stretch_row_by_columns(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear);

}  // namespace rt
