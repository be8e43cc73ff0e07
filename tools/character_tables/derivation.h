// Derivation of the stored character tables from operation lists: which tables exist, their
// rounded and real rows, and the real-class maps with their weights.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "irreps.h"

namespace corvin::derive {

// A group code with its order; anyOrder: the code selects its table whatever the order beside it
// (the order field then names the one used to build the list).
struct GroupKey {
  const char* code;
  int order;
  bool anyOrder;
};

// The integer tables, in the order in which the lookup compares the codes.
inline std::vector<GroupKey> integerTableGroups() {
  std::vector<GroupKey> keys = {{"CS ", 1, true}, {"CI ", 1, true}};
  for (const char* code : {"CN ", "DN ", "CNV", "CNH", "DNH", "DND"})
    for (int n = 2; n <= 6; ++n) keys.push_back({code, n, false});
  for (int n = 2; n <= 4; ++n) keys.push_back({"S2N", n, false});
  keys.push_back({"TD ", 3, true});
  keys.push_back({"DIH", 1, true});
  keys.push_back({"CIV", 1, true});
  return keys;
}

// The real tables: characters plus the (1,1) and (2,1) matrix rows of every two-dimensional
// representation for fixed partner directions. The tables of C3h, D3h, D2d and D3d are handed
// out but not marked usable.
struct RealTableSpec {
  GroupKey key;
  bool usable;
  Partners partners;
  double sqrt3Half;  // the stored value of sqrt(3)/2 in this table
};

constexpr double kSqrt3Half = 0.86602540378444;
constexpr double kSqrt3HalfSingle = 0.8660253882408142;  // sqrt(3)/2 rounded to single precision

inline std::vector<RealTableSpec> realTableSpecs() {
  const Partners none{{0, 0}, {0, 0}};
  const Partners upLeft{{0, 1}, {-1, 0}};
  const Partners xMinusY{{1, 0}, {0, -1}};
  const double r = std::sqrt(3.0) / 2.0;
  const Partners trigonal{{-r, 0.5}, {0.5, r}};
  return {
      {{"CS ", 1, true}, true, none, kSqrt3Half},     {{"CI ", 1, true}, true, none, kSqrt3Half},
      {{"CN ", 2, false}, true, none, kSqrt3Half},    {{"CNV", 2, false}, true, none, kSqrt3Half},
      {{"CNV", 3, false}, true, upLeft, kSqrt3Half},  {{"CNH", 2, false}, true, none, kSqrt3Half},
      {{"CNH", 3, false}, false, xMinusY, kSqrt3Half}, {{"DN ", 2, false}, true, none, kSqrt3Half},
      {{"DN ", 3, false}, true, trigonal, kSqrt3Half}, {{"DNH", 2, false}, true, none, kSqrt3Half},
      {{"DNH", 3, false}, false, trigonal, kSqrt3HalfSingle},
      {{"DND", 2, false}, false, xMinusY, kSqrt3Half}, {{"DND", 3, false}, false, trigonal, kSqrt3Half},
  };
}

// The groups whose orbital labels sum values over classes, then three rows that are not groups.
inline std::vector<GroupKey> degenerateGroups() {
  std::vector<GroupKey> keys;
  for (const char* code : {"CNV", "DNH", "DN ", "CN "})
    for (int n = 3; n <= 6; ++n) keys.push_back({code, n, false});
  for (int n = 2; n <= 6; ++n) keys.push_back({"DND", n, false});
  for (int n = 3; n <= 6; ++n) keys.push_back({"CNH", n, false});
  keys.push_back({"TD ", 3, false});
  keys.push_back({"TDa", -1, false});
  keys.push_back({"TDb", -1, false});
  keys.push_back({"DIH", 1, false});
  return keys;
}

// Groups without vertical elements carry their two-dimensional representations as the real sum
// of a complex-conjugate pair.
inline bool complexPairs(const std::string& code, const std::vector<Irrep>& irreps) {
  if (code != "CN " && code != "CNH" && code != "S2N") return false;
  return std::any_of(irreps.begin(), irreps.end(), [](const Irrep& r) { return r.dimension() == 2; });
}

inline std::string upperLabel(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Characters per representation and operation, unrounded.
inline std::vector<std::vector<double>> characters(const std::vector<Irrep>& irreps, const std::vector<Mat3>& ops) {
  std::vector<std::vector<double>> rows;
  for (const Irrep& r : irreps) {
    std::vector<double> row;
    for (const Mat3& m : ops) row.push_back(character(r, m));
    rows.push_back(row);
  }
  return rows;
}

inline int roundHalfAway(double v) { return static_cast<int>(v < 0.0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Snaps a value of a real table to the nearest of 0, +-1/2, +-1, +-2, +-3, +-sqrt(3)/2 (with
// the table's stored value of sqrt(3)/2).
inline double snapReal(double v, double sqrt3Half) {
  const double candidates[] = {0.0, 0.5, 1.0, 2.0, 3.0, sqrt3Half};
  double best = 0.0, dist = 1e300;
  for (double c : candidates)
    for (double s : {1.0, -1.0}) {
      const double d = std::fabs(v - s * c);
      if (d < dist) {
        dist = d;
        best = s * c;
      }
    }
  return best == 0.0 ? 0.0 : best;
}

// Rows of a real table: characters, then the two matrix rows of each two-dimensional
// representation; nrow x order values, row by row, unrounded.
inline std::vector<std::vector<double>> realRows(const RealTableSpec& spec, const std::vector<Irrep>& irreps,
                                                 const std::vector<Mat3>& ops) {
  std::vector<std::vector<double>> rows = characters(irreps, ops);
  for (const Irrep& r : irreps) {
    if (r.dimension() != 2) continue;
    std::vector<double> e11, e21;
    for (const Mat3& m : ops) {
      const auto e = matrixElements(r, spec.partners, m);
      e11.push_back(e[0]);
      e21.push_back(e[1]);
    }
    rows.push_back(e11);
    rows.push_back(e21);
  }
  return rows;
}

// Element k (from 1) is the position of the first operation of the real class of operation k:
// the conjugacy class joined with that of the inverse. The linear group with inversion stands
// for an infinite group in which every vertical plane is conjugate to the others, so its classes
// are told by determinant, trace and M(3,3).
inline std::vector<int> realClassMap(const std::string& code, const std::vector<Mat3>& ops) {
  const int n = static_cast<int>(ops.size());
  std::vector<int> map(n);
  auto find = [&](const Mat3& m) {
    for (int k = 0; k < n; ++k)
      if (sameMatrix(ops[k], m)) return k;
    return -1;
  };
  for (int k = 0; k < n; ++k) {
    int first = k;
    if (code == "DIH") {
      for (int l = 0; l < k && first == k; ++l)
        if (std::fabs(det3(ops[l]) - det3(ops[k])) < 1e-6 && std::fabs(trace(ops[l]) - trace(ops[k])) < 1e-6 &&
            std::fabs(at(ops[l], 3, 3) - at(ops[k], 3, 3)) < 1e-6)
          first = l;
    } else {
      for (const Mat3& member : {ops[k], transpose(ops[k])})
        for (const Mat3& g : ops) {
          const int l = find(product(product(g, member), transpose(g)));
          if (l >= 0 && l < first) first = l;
        }
    }
    map[k] = first + 1;
  }
  return map;
}

// 2 for an operation alone in its real class, 1 otherwise; in Td 2 for E and the three half turns.
inline std::vector<int> classWeights(const std::string& code, const std::vector<Mat3>& ops,
                                     const std::vector<int>& map) {
  std::vector<int> weight(ops.size());
  for (std::size_t k = 0; k < ops.size(); ++k) {
    if (code == "TD ") {
      weight[k] = det3(ops[k]) > 0.0 && (trace(ops[k]) > 2.5 || trace(ops[k]) < -0.5) ? 2 : 1;
      continue;
    }
    const int members = static_cast<int>(std::count(map.begin(), map.end(), map[k]));
    weight[k] = members == 1 ? 2 : 1;
  }
  return weight;
}

// A row of the second chance for Td. Summed over its class and multiplied by the Td weight,
// the diagonal element of one partner of a representation of dimension d under a class of c
// members becomes c w / d times the character (Schur); the row divides by that (stored as the
// negative divisor) where the character is not 0 and keeps the value (1) where it is. Position 1
// holds d, the character under E. chars: the characters of a representation of dimension d.
inline std::vector<int> tdSecondChance(int d, const std::vector<double>& chars, const std::vector<int>& map,
                                       const std::vector<int>& weight) {
  std::vector<int> row(map.size());
  for (std::size_t k = 0; k < map.size(); ++k) {
    if (k == 0) {
      row[k] = d;
      continue;
    }
    const int members = static_cast<int>(std::count(map.begin(), map.end(), map[k]));
    const int divisor = members * weight[k] / d;
    row[k] = std::fabs(chars[k]) < 1e-6 ? 1 : -divisor;
  }
  return row;
}

}  // namespace corvin::derive
