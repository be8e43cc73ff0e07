// Test support for the pharmacophore family: template rows and an owning handle.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "corvin/pharm.h"

namespace corvin::test {

// CFD codes by their bits (as the host writes them) and the priorities of template centres.
namespace cfd {
constexpr int bits(unsigned value) { return static_cast<int>(value); }
constexpr int kUnusedFlag = bits(0x80000000u);
constexpr int kHBA = bits(0x80000001u);            // HBA_center
constexpr int kLonePair = bits(0x80000002u);       // HBA_lp, a second part
constexpr int kHBDCenter = bits(0x80000010u);      // HBD_CENTER
constexpr int kHBCenter = bits(0x80000011u);       // HB_center: acceptor or donor
constexpr int kHBD = bits(0x80000020u);
constexpr int kHphobeGeneral = bits(0x80000100u);
constexpr int kHphobe = bits(0x8000FF00u);
constexpr int kArom = bits(0x80010000u);
constexpr int kPos = bits(0x80040000u);
constexpr int kPosHBAcceptor = bits(0x80040001u);
constexpr int kNeg = bits(0x80080000u);
constexpr int kExcl = bits(0xC0000000u);
constexpr int kMustFit = 1, kNearFit = 2, kOkToMiss = 4, kIgnore = 5;
}  // namespace cfd

// A centre row; radius, weight and priority default to 1.0, 1.0 and NEAR_FIT (2).
CfdCenter centerRow(int code, int group, double x, double y, double z, double radius = 1.0,
                    double weight = 1.0, int priority = 2);

// Releases the template when it goes out of scope.
using PharmPtr = std::unique_ptr<Pharm, int (*)(Pharm*)>;

// getPharm on the rows; the message (empty on success) goes to *message when given.
PharmPtr makePharm(const std::vector<CfdCenter>& rows, int verbosity = 0, std::string* message = nullptr);

// One kept match as getAlignRotx3 gives it back.
struct KeptMatch {
  int code = 99;  // what getAlignRotx3 returned
  double score = -1, dist2 = -1, exclVol = -1;
  int nMatched = -1, mirror = -1;
  std::array<double, 16> rot{};
  std::vector<int> assign;

  // Score and distance bit for bit.
  bool operator==(const KeptMatch& o) const;
};

// Kept match idx of the template, whose assignment has nRows entries.
KeptMatch readMatch(const Pharm* p, int idx, int nRows);

}  // namespace corvin::test
