// Small molecules for the symmetry targets: atom types from a few values (so that atoms are often
// interchangeable) or any int, coordinates as FuzzInput reals (NaN, infinities, huge and tiny values
// among them), in exactly sized heap blocks.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "symmetry/operations/operation_table.h"  // kMaxOps, the places of an operation list

namespace corvin::fuzz {

struct Molecule {
  int atoms = 0;
  std::unique_ptr<int[]> types;
  std::unique_ptr<double[]> xyz;
};

inline Molecule molecule(FuzzInput& in, int maxAtoms) {
  Molecule m;
  m.atoms = in.pick(1, maxAtoms);
  m.types = std::make_unique<int[]>(m.atoms);
  m.xyz = std::make_unique<double[]>(3 * m.atoms);
  for (int i = 0; i < m.atoms; ++i) m.types[i] = in.integer(1, 3);
  for (int q = 0; q < 3 * m.atoms; ++q) m.xyz[q] = in.real();
  return m;
}

// A terminated three-character group code: one of the codes, or three arbitrary bytes.
inline void groupCode(FuzzInput& in, char* grp) {
  static constexpr const char* kCodes[] = {"C1 ", "CS ", "CI ", "CN ", "CNV", "CNH", "S2N", "DN ", "DND", "DNH",
                                           "CIV", "DIH", "TD ", "TH ", "O  ", "OH ", "IH ", "KH ", "T  ", "SN "};
  const int k = in.pick(0, 21);
  if (k < 20) {
    std::memcpy(grp, kCodes[k], 4);
  } else {
    for (int c = 0; c < 3; ++c) grp[c] = static_cast<char>(in.byte());
    grp[3] = '\0';
  }
}

}  // namespace corvin::fuzz
