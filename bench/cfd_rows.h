// CFD codes by their bits (as the host writes them) and centre rows for the matching benchmarks.
#pragma once

#include "corvin/pharm.h"

namespace corvin::bench {

namespace cfd {
constexpr int bits(unsigned value) { return static_cast<int>(value); }
constexpr int kHbaCenter = bits(0x80000001u);
constexpr int kHbaLp = bits(0x80000002u);
constexpr int kHbdCenter = bits(0x80000010u);
constexpr int kHbdEmpty = bits(0x80000040u);
constexpr int kHphobeGeneral = bits(0x80000100u);
constexpr int kHphobe = bits(0x8000FF00u);
constexpr int kArom = bits(0x80010000u);
constexpr int kRingEmpty = bits(0x80020000u);
constexpr int kPos = bits(0x80040000u);
constexpr int kNeg = bits(0x80080000u);
constexpr int kExcl = bits(0xC0000000u);
}  // namespace cfd

// A centre row of radius 1 and weight 1; priority NEAR_FIT (2) unless given.
CfdCenter cfdRow(int code, int group, double x, double y, double z, int priority = 2);

}  // namespace corvin::bench
