// The row loops of the image copies: the copy that skips the clear colour, and the stretch, which
// shuffles each block of destination pixels out of one load of the source row where the CPU can,
// else takes them one by one from the column map.
//
// Where the CPU has AVX-512 (BW and VBMI), both work on 64 pixels at a time, and with a clear
// colour they store only the pixels that are not clear, through a byte mask, without reading the
// destination. Elsewhere they take 16 pixels at a time (the stretch's shuffle needs SSSE3).
//
// Callers clip first: these loops check nothing.
#include <algorithm>
#include <cstring>

#include "platform/core/image_ops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace rt {
namespace {

RowLoops allowed_loops = RowLoops::Widest;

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
  return yes && allowed_loops != RowLoops::PixelByPixel;
}

bool has_avx512() {
  static const bool yes =
      (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"));
  return yes && allowed_loops == RowLoops::Widest;
}

// The first `count` bytes of 64 (all 64 for 64 or more).
__attribute__((target("avx512bw"))) __mmask64 first_bytes(long count) {
  return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << std::max(count, 0L)) - 1;
}

__attribute__((target("avx512bw"))) void copy_row_skipping_avx512(const uint8_t* from, uint8_t* to, size_t count,
                                                                   uint8_t clear) {
  const __m512i clear_pixels = _mm512_set1_epi8(static_cast<char>(clear));
  for (size_t x = 0; x < count; x += 64) {
    const __mmask64 inside = first_bytes(static_cast<long>(count - x));
    const __m512i pixels = _mm512_maskz_loadu_epi8(inside, from + x);
    _mm512_mask_storeu_epi8(to + x, inside & _mm512_cmpneq_epi8_mask(pixels, clear_pixels), pixels);
  }
}

// Each block's 64 pixels permuted out of one masked load of the source row (never past its end).
template <bool WITH_CLEAR>
__attribute__((target("avx512bw,avx512vbmi"))) void stretch_blocks_avx512(const uint8_t* from, uint8_t* to,
                                                                           const StretchPlan& plan, int clear) {
  const __m512i clear_pixels = _mm512_set1_epi8(static_cast<char>(clear));
  for (const StretchPlan::Block& b : plan.blocks) {
    if (b.source < 0) {
      stretch_columns(from, to, plan.cols.data(), b.x, b.x + 64, clear);
      continue;
    }
    const __m512i source = _mm512_maskz_loadu_epi8(first_bytes(plan.source_size - b.source), from + b.source);
    // (The masked form: the plain one trips a false uninitialised-value warning of GCC 12.)
    const __m512i pixels = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_loadu_si512(b.shuffle), source);
    if (WITH_CLEAR) {
      _mm512_mask_storeu_epi8(to + b.x, _mm512_cmpneq_epi8_mask(pixels, clear_pixels), pixels);
    } else {
      _mm512_storeu_si512(to + b.x, pixels);
    }
  }
  stretch_columns(from, to, plan.cols.data(), plan.tail, plan.end, clear);
}
#endif

// Pixels a block of the stretch covers: what one shuffle of the CPU produces.
int block_width() {
#if defined(__x86_64__)
  if (has_avx512()) return 64;
#endif
  return 16;
}

}  // namespace

void use_row_loops(RowLoops loops) { allowed_loops = loops; }

void copy_row_skipping(const uint8_t* from, uint8_t* to, size_t count, uint8_t clear) {
#if defined(__x86_64__)
  if (has_avx512()) {
    copy_row_skipping_avx512(from, to, count, clear);
    return;
  }
#endif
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
  plan.source_size = source_size;
  plan.width = block_width();
  // The map never falls back, so the columns inside the source form one run.
  int begin = 0;
  while (begin < count && plan.cols[begin] < 0) ++begin;
  int end = begin;
  while (end < count && plan.cols[end] >= 0) ++end;
  plan.begin = begin;
  plan.end = end;
  const int w = plan.width;
  int x = begin;
  for (; x + w <= end; x += w) {
    StretchPlan::Block b{x, plan.cols[x], {}};
    // Not one load: the block spans more source pixels than it has, or (16 wide, whose load has no
    // mask) its load would pass the end of the source row.
    if (plan.cols[x + w - 1] - b.source >= w || (w == 16 && b.source + 16 > source_size)) b.source = -1;
    for (int i = 0; i < w && b.source >= 0; ++i) b.shuffle[i] = static_cast<uint8_t>(plan.cols[x + i] - b.source);
    plan.blocks.push_back(b);
  }
  plan.tail = x;
  return plan;
}

void stretch_row(const uint8_t* from, uint8_t* to, const StretchPlan& plan, int clear) {
#if defined(__x86_64__)
  if (plan.width == 64) {
    if (clear < 0) {
      stretch_blocks_avx512<false>(from, to, plan, clear);
    } else {
      stretch_blocks_avx512<true>(from, to, plan, clear);
    }
    return;
  }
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
