// Centre rows for the pharmacophore targets: codes mostly from the vocabulary (so that templates are
// often valid), otherwise any int32; small group numbers; any real in the other fields.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "corvin/pharm.h"
#include "fuzz_input.h"

namespace corvin::fuzz {

inline constexpr std::array<std::uint32_t, 24> kCodePalette = {
    0x80000001u, 0x80000002u, 0x80000010u, 0x80000020u, 0x80000040u, 0x80000100u,
    0x80000800u, 0x8000FF00u, 0x80010800u, 0x80010000u, 0x80020000u, 0x80040000u,
    0x80080000u, 0xC0000000u, 0x80000080u, 0x80000011u, 0x80000042u, 0x80020042u,
    6u,          7u,          8u,          501u,        0u,          0x80000000u};

inline std::int32_t centreCode(FuzzInput& in) {
  const int last = static_cast<int>(kCodePalette.size()) - 1;
  const int t = in.integer(0, last);
  return t >= 0 && t <= last ? static_cast<std::int32_t>(kCodePalette[t]) : t;
}

inline CfdCenter centreRow(FuzzInput& in) {
  CfdCenter row{};
  row.code = centreCode(in);
  row.group = in.integer(-1, 6);
  row.x = in.real();
  row.y = in.real();
  row.z = in.real();
  row.radius = in.real();
  row.weight = in.real();
  row.priority = in.integer(0, 5);
  row.reserved = 0;
  return row;
}

inline std::vector<CfdCenter> centreRows(FuzzInput& in, int count) {
  std::vector<CfdCenter> rows;
  for (int i = 0; i < count; ++i) rows.push_back(centreRow(in));
  return rows;
}

}  // namespace corvin::fuzz
