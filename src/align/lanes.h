// Vectors of two or four doubles for loops over points or matrix rows, lane by lane the operations
// on one double (no fused multiply-add, no reassociation): the same bits at every width.
#pragma once

#include <cstring>

namespace corvin {

// The steps on vectors are always inlined into their loops, in functions built for different
// processors, and take vectors by reference only: no call passes one by value.
#define CORVIN_LANE_STEP __attribute__((always_inline)) inline

// Entry points four lanes wide are built for processors with AVX and called only where hasAvx().
#define CORVIN_AVX_LANES __attribute__((target("avx"), noinline))

namespace lanes {

using Pair = double __attribute__((vector_size(16)));
using Quad = double __attribute__((vector_size(32)));

template <typename V>
constexpr int kCount = sizeof(V) / sizeof(double);

// Every lane of out set to x.
template <typename V>
CORVIN_LANE_STEP void splat(double x, V& out) {
  double each[kCount<V>];
  for (double& e : each) e = x;
  std::memcpy(&out, each, sizeof out);
}

inline bool hasAvx() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

}  // namespace lanes

// How many lanes a loop takes at once: as many as the processor has (four with AVX), or two. The
// same bits either way; the narrow width is there to compare the two.
enum class Lanes { kWidest, kTwo };

}  // namespace corvin
