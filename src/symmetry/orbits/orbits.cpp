#include "symmetry/orbits/orbits.h"

#include "export.h"
#include "output/print_entries.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/operation_table.h"

namespace corvin {
namespace {

constexpr char kInexplicable[] = "***ERROR***  Inexplicable error in NumDOF";
constexpr char kUncoded[] = "This Point Group symmetry not yet coded ";
constexpr char kBadTable[] = "***ERROR***  Invalid operation count or permutation entry in NumDOF";

template <int N>
void report(const char (&text)[N]) {
  prtline_(text, N - 1);
}

enum class Classify { Counted, Uncoded };

// Adds one orbit of site order g > 1 to the mirror-plane count f or the axis count c, by the
// first row of the classification table that matches the group code. The older count knows only
// the first four rows and "DIH".
Classify classify(const char* grp, int n, int g, bool older, int& f, int& c) {
  if (sameGroup(grp, group::CN) || sameGroup(grp, group::DN) || sameGroup(grp, group::S2N)) {
    if (g == n) ++c;
  } else if (sameGroup(grp, group::CS)) {
    if (g == 2) ++f;
  } else if (sameGroup(grp, group::TD)) {
    if (g == 2) ++f;
    if (g > 2 && g != 24) ++c;
  } else if (sameGroup(grp, group::DND) || sameGroup(grp, group::CNV) || sameGroup(grp, group::CNH) ||
             sameGroup(grp, group::DNH)) {
    if (g == 2) ++f;
    if (g > 2 && g != 4LL * n) ++c;  // n is the caller's order: 4n may leave the int range
  } else if (!older && (sameGroup(grp, group::OH) || sameGroup(grp, group::TH))) {
    if (g < 48) {
      if (g == 2) ++f;
      if (g > 2) ++c;
    }
  } else if (sameGroup(grp, group::DIH)) {
  } else if (!older && (sameGroup(grp, group::CI) || sameGroup(grp, group::O) || sameGroup(grp, group::T) ||
                        sameGroup(grp, group::IH))) {
  } else {
    return Classify::Uncoded;
  }
  return Classify::Counted;
}

int subtractedFreedoms(const char* grp) {
  if (sameGroup(grp, group::CI) || sameGroup(grp, group::CS)) return 3;
  if (sameGroup(grp, group::CN)) return 2;
  if (sameGroup(grp, group::CNV) || sameGroup(grp, group::CNH) || sameGroup(grp, group::S2N)) return 1;
  return 0;
}

// Shared body of mmnumdof_ and numdof_. Returns 0, 15, 16 or 17.
//
// The orbit columns are found without the count matrix: column i keeps its place in the list
// unless one of its nonzero rows (the atoms that operations carry i onto) is a nonzero row of an
// earlier surviving column. The first natoms ints of iwork mark those claimed rows (bit 0) and the
// surviving columns (bit 1), so the work is proportional to natoms times nops.
int countFreedoms(int natoms, int nops, const char* grp, int norder, int* ndof, int* nuniq,
                  int* iuniq, const int* atmperm, int* iwork, bool older) {
  if (natoms > kMaxCountedAtoms) return kNumDofBadTable;
  *nuniq = 0;
  if (sameGroup(grp, group::CIV) || nops == 1) {
    for (int i = 0; i < natoms; ++i) iuniq[i] = i + 1;
    *nuniq = natoms > 0 ? natoms : 0;
    if (sameGroup(grp, group::CIV)) {
      *ndof = natoms - 1;
    } else {
      *ndof = natoms == 1 ? 0 : 3 * natoms - 6;
    }
    return 0;
  }
  if (natoms <= 0) {
    *ndof = 0;
    return 0;
  }
  if (!isValidPermutationTable(natoms, nops, atmperm)) return kNumDofBadTable;
  const int ops = nops > 0 ? nops : 0;

  constexpr int kClaimed = 1;
  constexpr int kSurvivor = 2;
  for (int i = 0; i < natoms; ++i) iwork[i] = 0;
  int orbits = 0;
  for (int i = 0; i < natoms; ++i) {
    const int* images = &atmperm[kMaxOps * i];
    bool removed = false;
    for (int k = 0; k < ops && !removed; ++k) {
      removed = images[k] != 0 && (iwork[images[k] - 1] & kClaimed) != 0;
    }
    if (removed) continue;
    iwork[i] |= kSurvivor;
    ++orbits;
    for (int k = 0; k < ops; ++k) {
      if (images[k] != 0) iwork[images[k] - 1] |= kClaimed;
    }
  }
  *nuniq = orbits;

  int e = 0, f = 0, c = 0;
  int p = 0;
  for (int i = 0; i < natoms; ++i) {
    if ((iwork[i] & kSurvivor) == 0) continue;
    const int* images = &atmperm[kMaxOps * i];
    int lowest = 0;
    for (int k = 0; k < ops; ++k) {
      if (images[k] != 0 && (lowest == 0 || images[k] < lowest)) lowest = images[k];
    }
    if (lowest == 0) return kNumDofInexplicable;
    int g = 0;
    for (int k = 0; k < ops; ++k) g += images[k] == lowest ? 1 : 0;
    iuniq[p++] = lowest;
    if (g == 1) {
      ++e;
    } else if (classify(grp, norder, g, older, f, c) == Classify::Uncoded) {
      return kNumDofUncoded;
    }
  }

  *ndof = sameGroup(grp, group::DIH) ? natoms / 2 : 3 * e + 2 * f + c - subtractedFreedoms(grp);
  return 0;
}

void reportUncoded(const char* grp) {
  prtstr_(kUncoded, static_cast<int>(sizeof kUncoded - 1));
  prtline_(grp, 3);
}

}  // namespace

void numdof_(const int* natoms, const int* nops, const char* grp, const int* norder, int* ndof,
             int* nuniq, int* iuniq, const int* atmperm, int* iwork, int /*grp_len*/) {
  switch (countFreedoms(*natoms, *nops, grp, *norder, ndof, nuniq, iuniq, atmperm, iwork, true)) {
    case kNumDofInexplicable:
      report(kInexplicable);
      *ndof = 0;
      break;
    case kNumDofUncoded:
      reportUncoded(grp);
      *ndof = *natoms / 2;
      break;
    case kNumDofBadTable:
      report(kBadTable);
      *ndof = 0;
      break;
    default:
      break;
  }
}

bool classifiesSites(const char* grp) {
  int f = 0, c = 0;
  return classify(grp, 1, 2, false, f, c) == Classify::Counted;
}

int countDegreesOfFreedom(int natoms, int nops, const char* grp, int norder, int* ndof, int* nuniq,
                          int* iuniq, const int* atmperm, int* marks) {
  const int ierr = countFreedoms(natoms, nops, grp, norder, ndof, nuniq, iuniq, atmperm, marks, false);
  if (ierr == kNumDofInexplicable) report(kInexplicable);
  if (ierr == kNumDofUncoded) reportUncoded(grp);
  if (ierr == kNumDofBadTable) report(kBadTable);
  return ierr;
}

}  // namespace corvin

CORVIN_EXPORT void mmnumdof_(const int* natoms, const int* nops, const char* grp, const int* norder,
                             int* ndof, int* nuniq, int* iuniq, const int* atmperm, int* iwork,
                             int* ierr, int /*grp_len*/) {
  *ierr = corvin::countDegreesOfFreedom(*natoms, *nops, grp, *norder, ndof, nuniq, iuniq, atmperm, iwork);
}
