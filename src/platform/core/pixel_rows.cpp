// The row loops of the image copies: the copy that skips the clear colour, 16 pixels at a time,
// and the stretch, which shuffles each block of 16 destination pixels out of one load of the
// source row where the CPU can (SSSE3), else takes them one by one from the column map.
//
// Callers clip first: these loops check nothing.
#include <cstring>

#include "platform/core/image_ops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rt {
namespace {

constexpr int BLOCK = 16;  // pixels of a block: one 16-byte vector

using Bytes16 = uint8_t __attribute__((vector_size(BLOCK)));

Bytes16 load16(const uint8_t* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store16(uint8_t* p, Bytes16 v) { std::memcpy(p, &v, sizeof v); }

// The source pixels, but the destination's own where a source pixel is the clear colour.
Bytes16 blend_clear(Bytes16 source, Bytes16 dest, uint8_t clear) {
  const Bytes16 is_clear = (Bytes16)(source == clear);  // all ones where clear
  return (dest & is_clear) | (source & ~is_clear);
}

void stretch_columns(const uint8_t* from, uint8_t* to, const int32_t* cols, int begin, int end, int clear) {
  for (int x = begin; x < end; ++x) {
    const uint8_t p = from[cols[x]];
    if (p != clear) to[x] = p;
  }
}

#if defined(__x86_64__)
template <bool WITH_CLEAR>
__attribute__((target("ssse3"))) void stretch_blocks(const uint8_t* from, uint8_t* to, const StretchPlan& plan,
                                                      int clear) {
  for (const StretchPlan::Block& b : plan.blocks) {
    if (b.source < 0) {
      stretch_columns(from, to, plan.cols.data(), b.x, b.x + BLOCK, clear);
      continue;
    }
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + b.source));
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.shuffle));
    const Bytes16 pixels = (Bytes16)_mm_shuffle_epi8(source, shuffle);
    store16(to + b.x, WITH_CLEAR ? blend_clear(pixels, load16(to + b.x), static_cast<uint8_t>(clear)) : pixels);
  }
  stretch_columns(from, to, plan.cols.data(), plan.tail, plan.end, clear);
}
#endif

}  // namespace

void copy_row_skipping(const uint8_t* from, uint8_t* to, size_t count, uint8_t clear) {
  size_t x = 0;
  for (; x + BLOCK <= count; x += BLOCK) store16(to + x, blend_clear(load16(from + x), load16(to + x), clear));
  for (; x < count; ++x) {
    if (from[x] != clear) to[x] = from[x];
  }
}

std::vector<int32_t> stretch_map(long s1, long s2, int count, int source_size) {
  std::vector<int32_t> map(static_cast<size_t>(count));
  const long span = s2 - s1;
  for (long i = 0; i < count; ++i) {
    const long offset = count == 1 ? 0 : (2 * i * span + (count - 1)) / (2 * (count - 1));
    const long s = s1 + offset;
    map[i] = s >= 0 && s < source_size ? static_cast<int32_t>(s) : -1;
  }
  return map;
}

StretchPlan plan_stretch(long s1, long s2, int count, int source_size) {
  StretchPlan plan;
  plan.cols = stretch_map(s1, s2, count, source_size);
  // The map never falls back, so the columns inside the source form one run.
  int begin = 0;
  while (begin < count && plan.cols[begin] < 0) ++begin;
  int end = begin;
  while (end < count && plan.cols[end] >= 0) ++end;
  plan.begin = begin;
  plan.end = end;
  int x = begin;
  for (; x + BLOCK <= end; x += BLOCK) {
    StretchPlan::Block b{x, plan.cols[x], {}};
    // Not one load: the block spans more source pixels than it has, or its load would pass the
    // end of the source row.
    if (plan.cols[x + BLOCK - 1] - b.source >= BLOCK || b.source + BLOCK > source_size) b.source = -1;
    for (int i = 0; i < BLOCK && b.source >= 0; ++i) b.shuffle[i] = static_cast<uint8_t>(plan.cols[x + i] - b.source);
    plan.blocks.push_back(b);
  }
  plan.tail = x;
  return plan;
}

bool cpu_shuffles_blocks() {
#if defined(__x86_64__)
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return yes;
#else
  return false;
#endif
}

void stretch_row_by_blocks(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear) {
#if defined(__x86_64__)
  if (clear < 0) {
    stretch_blocks<false>(from, to, plan, clear);
  } else {
    stretch_blocks<true>(from, to, plan, clear);
  }
#else
  stretch_row_by_columns(from, to, plan, clear);
#endif
}

void stretch_row_by_columns(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear) {
  stretch_columns(from, to, plan.cols.data(), plan.begin, plan.end, clear);
}

void stretch_row(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear) {
  if (cpu_shuffles_blocks()) {
    stretch_row_by_blocks(from, to, plan, clear);
  } else {
    stretch_row_by_columns(from, to, plan, clear);
  }
}

}  // namespace rt
