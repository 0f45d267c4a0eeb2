// The row loops of the image copies, 16 pixels at a time: the copy that skips the clear colour,
// and the stretch, which shuffles each block of 16 destination pixels out of one load of the
// source row where the CPU can (SSSE3), else takes them one by one from the column map.
//
// Callers clip first: these loops check nothing.
#include <cstring>

#include "platform/core/image_ops.h"

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace rt {
namespace {

using Bytes16 = uint8_t __attribute__((vector_size(16)));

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
__attribute__((target("ssse3"))) void stretch_blocks_ssse3(const uint8_t* from, uint8_t* to, const StretchPlan& plan,
                                                            int clear) {
  for (const StretchPlan::Block& b : plan.blocks) {
    if (b.source < 0) {
      stretch_columns(from, to, plan.cols.data(), b.x, b.x + 16, clear);
      continue;
    }
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + b.source));
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.shuffle));
    const Bytes16 pixels = (Bytes16)_mm_shuffle_epi8(source, shuffle);
    store16(to + b.x, WITH_CLEAR ? blend_clear(pixels, load16(to + b.x), static_cast<uint8_t>(clear)) : pixels);
  }
  stretch_columns(from, to, plan.cols.data(), plan.tail, plan.end, clear);
}

bool has_ssse3() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return yes;
}
#endif

}  // namespace

void copy_row_skipping(const uint8_t* from, uint8_t* to, size_t count, uint8_t clear) {
  size_t x = 0;
  for (; x + 16 <= count; x += 16) store16(to + x, blend_clear(load16(from + x), load16(to + x), clear));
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
  for (; x + 16 <= end; x += 16) {
    StretchPlan::Block b{x, plan.cols[x], {}};
    if (plan.cols[x + 15] - b.source >= 16 || b.source + 16 > source_size) b.source = -1;  // not one load
    for (int i = 0; i < 16 && b.source >= 0; ++i) b.shuffle[i] = static_cast<uint8_t>(plan.cols[x + i] - b.source);
    plan.blocks.push_back(b);
  }
  plan.tail = x;
  return plan;
}

void stretch_row(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear) {
#if defined(__x86_64__)
  if (has_ssse3()) {
    if (clear < 0) {
      stretch_blocks_ssse3<false>(from, to, plan, clear);
    } else {
      stretch_blocks_ssse3<true>(from, to, plan, clear);
    }
    return;
  }
#endif
  stretch_columns(from, to, plan.cols.data(), plan.begin, plan.end, clear);
}

}  // namespace rt
