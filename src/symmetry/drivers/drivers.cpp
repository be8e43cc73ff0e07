#include "symmetry/drivers/drivers.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "corvin/symmetry.h"
#include "export.h"
#include "output/print_entries.h"
#include "symmetry/primitives/angles.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/operation_table.h"
#include "symmetry/operations/group_operations.h"
#include "symmetry/operations/operations.h"
#include "symmetry/operations/orientation_tiebreak.h"
#include "symmetry/orbits/orbits.h"
#include "symmetry/partners/partner_checker.h"
#include "symmetry/operations/permutation_columns.h"
#include "symmetry/search/point_group.h"

namespace corvin {
namespace {

// out := R^T M R for column-major 3 x 3 matrices.
void conjugateBack(const double* r, double* m) {
  Mat3 rtm{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += r[k + 3 * i] * m[k + 3 * j];
      rtm[i + 3 * j] = s;
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += rtm[i + 3 * k] * r[k + 3 * j];
      m[i + 3 * j] = s;
    }
  }
}

void setIdentity(double* r) {
  for (int i = 0; i < 9; ++i) r[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

// Removes operation k (1-based) from the list, moving the later ones down one place.
void removeOperation(int k, int natoms, int& nops, int* atmperm, double* symops) {
  for (int i = 0; i < natoms; ++i) {
    int* column = atmperm + kMaxOps * i;
    for (int j = k; j < nops; ++j) column[j - 1] = column[j];
  }
  for (int j = k; j < nops; ++j) std::memcpy(symops + 9 * (j - 1), symops + 9 * j, 9 * sizeof(double));
  --nops;
}

// Removes, one at a time and scanning from the first atom each time, the first operation that
// leaves an atom without a partner. The identity stays.
int removeOperationsWithMissingPartners(int natoms, int& nops, int* atmperm, double* symops) {
  int removed = 0;
  for (;;) {
    int victim = 0;
    for (int i = 0; i < natoms && victim == 0; ++i) {
      for (int k = 2; k <= nops; ++k) {
        if (permEntry(atmperm, k, i + 1) == 0) {
          victim = k;
          break;
        }
      }
    }
    if (victim == 0) return removed;
    removeOperation(victim, natoms, nops, atmperm, symops);
    ++removed;
  }
}

bool fuzzyEquals(double a, double b, double tol) { return fuzeqt_(&a, &b, &tol) == kTestTrue; }

// Whether the orientation found is itself an operation of the group or a trivial flip, in which
// case the result goes back to the caller's frame.
bool shouldRestore(const char* grp, int norder, int nops, const double* r, const double* symops) {
  if (nops <= 1) return false;
  const double one = 1.0;
  if (fuzeq_(&r[0], &one) == kTestTrue && fuzeq_(&r[4], &one) == kTestTrue &&
      fuzeq_(&r[8], &one) == kTestTrue) {
    return false;
  }
  for (int k = 1; k <= nops; ++k) {
    const double* m = opMatrix(symops, k);
    bool all = true;
    for (int i = 0; i < 9; ++i) all = fuzzyEquals(r[i], m[i], kRestoreTolerance) && all;
    if (all) return true;
  }
  const double t = kFlipTolerance;
  if (sameGroup(grp, group::CS)) {
    const bool zeros = fuzzyEquals(r[3], 0.0, t) && fuzzyEquals(r[1], 0.0, t) && fuzzyEquals(r[7], 0.0, t) &&
                       fuzzyEquals(r[5], 0.0, t);
    const bool unit = fuzzyEquals(r[4], 1.0, t) || fuzzyEquals(r[4], -1.0, t);
    if (zeros && unit) return true;
  }
  if (sameGroup(grp, group::CNV)) {
    const bool flip = fuzzyEquals(r[0], -1.0, t) && fuzzyEquals(r[4], -1.0, t) && fuzzyEquals(r[8], 1.0, t) &&
                      fuzzyEquals(r[3], 0.0, t) && fuzzyEquals(r[6], 0.0, t) && fuzzyEquals(r[7], 0.0, t);
    if (flip) return true;
  }
  if (sameGroup(grp, group::S2N) && norder == 2) {
    // A quarter turn: the rotation angle in degrees, squared, against 90 squared.
    double axis[3];
    double angle = 0.0, scale = 0.0;
    rm2vec_(r, axis, &angle, &scale);
    const double degrees = angle * (180.0 / angle::kPi);
    if (fuzzyEquals(degrees * degrees, 8100.0, t)) return true;
  }
  return false;
}

template <int N>
void printText(int (*entry)(const char*, int), const char (&text)[N]) {
  entry(text, N - 1);
}

void reportDefault(const char* found, const char* grp) {
  printText(prtstr_, "  Problems finding ");
  prtline_(found, 3);
  printText(prtstr_, "  ...Defaulting to ");
  prtline_(grp, 3);
}

void reportRemoval(const char* grp, int removed) {
  printText(prtstr_, " System has approximate symmetry Group: ");
  prtline_(grp, 3);
  constexpr char kFormat[] = " Problems determining equivalent atoms.  Removing %d operations.";
  prtint_(kFormat, &removed, static_cast<int>(sizeof kFormat - 1));
  prtline_(" ", 1);
}

}  // namespace

SearchOutcome searchOperations(const int* natoms, const int* types, const double* xyz, char* grp,
                               int* norder, double* work, double* R, int* nops, int* atmperm,
                               double* symops, const double* tol, const int* use1, const int* use2,
                               BrokenColumnStop* stop, bool stopUnbuildable) {
  const SearchScope search;
  SearchOutcome outcome;
  double tolc = *tol;
  const int flag = *use1 != 0 ? kLogicalTrue : kLogicalFalse;
  SearchShortcuts shortcuts;
  shortcuts.stopUnbuildable = stopUnbuildable;
  findPointGroup(natoms, types, xyz, work, R, grp, norder, &tolc, &flag, use2, &shortcuts);
  const bool unbuildable = shortcuts.stoppedUnbuildable;
  std::memcpy(outcome.found, grp, 3);

  const bool cubic = sameGroup(grp, group::TH) || sameGroup(grp, group::OH) || sameGroup(grp, group::IH);
  if ((*norder == 3 && cubic) || sameGroup(grp, group::IH)) {
    setGroup(grp, group::S2N);
    outcome.defaulted = GroupDefault::ToS2N;
  } else if (sameGroup(grp, group::KH)) {
    setGroup(grp, group::C1);
    outcome.defaulted = GroupDefault::ToC1;
  } else if (!operationListFits(grp, *norder)) {
    setGroup(grp, group::CNV);
    outcome.defaulted = GroupDefault::ToCnv;
  }

  if ((stop != nullptr || unbuildable) && outcome.defaulted == GroupDefault::ToCnv) {
    // The stand-in list is of no use to a caller that wants whole lists.
    symtol = tolc;
    if (stop != nullptr) stop->stopped = true;
    outcome.unfinished = true;
    return outcome;
  }
  if (stop != nullptr && !classifiesSites(grp)) stop = nullptr;
  genops_(grp, norder, natoms, types, work, R, nops, atmperm, symops, &tolc, 3, stop);
  symtol = tolc;
  orient_(natoms, nops, types, work, R, symops, &tolc);
  outcome.unfinished = stop != nullptr && stop->stopped;
  if (!outcome.unfinished) outcome.removed = removeOperationsWithMissingPartners(*natoms, *nops, atmperm, symops);
  return outcome;
}

namespace {

// The symmetrised coordinates of one search whose orbits were counted, then operations and
// coordinates turned back into the caller's orientation.
void finishCoordinates(int natoms, double* xyz, const double* R, int nops, double* symops, const int* nuniq,
                       double tol, const int* atmperm, int* iuniq, int* iwork) {
  tidysym_(&natoms, nuniq, iuniq, &nops, atmperm, symops, iwork, xyz, &tol);
  for (int k = 1; k <= nops; ++k) conjugateBack(R, symops + 9 * (k - 1));
  for (int i = 0; i < natoms; ++i) {
    double* x = xyz + 3 * i;
    const double v[3] = {x[0], x[1], x[2]};
    for (int j = 0; j < 3; ++j) x[j] = R[0 + 3 * j] * v[0] + R[1 + 3 * j] * v[1] + R[2 + 3 * j] * v[2];
  }
}

// Orbits, degrees of freedom and symmetrised coordinates of one search (finishCoordinates).
void finishSearch(int natoms, double* xyz, const double* R, int nops, double* symops, const char* grp,
                  int norder, int* nuniq, int* ndof, double tol, const int* atmperm, int* iuniq,
                  int* iwork, int* marks) {
  countDegreesOfFreedom(natoms, nops, grp, norder, ndof, nuniq, iuniq, atmperm, marks);
  finishCoordinates(natoms, xyz, R, nops, symops, nuniq, tol, atmperm, iuniq, iwork);
}

// A list that is a whole group: as many operations as its code and order say, and its permutations
// closed under products. A list whose candidates with partners go beyond the group (the improper
// candidates of "O  " on a molecule whose mirror images hold within the window) is none. The five-member
// lists of the linear codes stand as they are.
bool isWholeGroup(int natoms, const char* grp, int norder, int nops, const int* atmperm) {
  const int order = groupOrder(grp, norder);
  if (order == 0) return true;
  return nops == order && columnsClosedUnderProducts(natoms, nops, atmperm);
}

struct Scratch {
  std::vector<double> exact;
  std::vector<int> marks;
  std::vector<int> atmperm;  // the ladder's table (48 x N), then the exact group's columns (N x nops)
  int* exactColumns() { return atmperm.data() + atmperm.size() / 2; }
  std::vector<int> iuniq;
  std::vector<int> iwork;
};

struct LadderResult {
  char grp[3] = {'C', '1', ' '};
  int norder = 1, nops = 0, nuniq = 0, ndof = 0;
};

}  // namespace
}  // namespace corvin

using namespace corvin;

CORVIN_EXPORT void symtryq_(const int* natoms, const int* types, const double* xyz, char* grp,
                            int* norder, double* work, double* R, int* nops, int* atmperm,
                            double* symops, const double* tol, const int* use1, const int* use2,
                            int* status, int /*grp_len*/) {
  const SearchOutcome o =
      searchOperations(natoms, types, xyz, grp, norder, work, R, nops, atmperm, symops, tol, use1, use2);
  if (o.defaulted == GroupDefault::ToS2N || o.defaulted == GroupDefault::ToCnv) *status = -1;
  if (o.removed > 0) *status = o.removed;
}

CORVIN_EXPORT void symtry_(const int* natoms, const int* types, const double* xyz, char* grp,
                           int* norder, double* work, double* R, int* nops, int* atmperm,
                           double* symops, const double* tol, const int* use1, const int* use2,
                           int /*grp_len*/) {
  const SearchOutcome o =
      searchOperations(natoms, types, xyz, grp, norder, work, R, nops, atmperm, symops, tol, use1, use2);
  if (o.defaulted == GroupDefault::ToS2N || o.defaulted == GroupDefault::ToCnv) reportDefault(o.found, grp);
  if (o.removed > 0) reportRemoval(grp, o.removed);
  if (!shouldRestore(grp, *norder, *nops, R, symops)) return;
  for (int k = 2; k <= *nops; ++k) conjugateBack(R, symops + 9 * (k - 1));
  setIdentity(R);
  const int n = *natoms;
  std::memcpy(work, xyz, sizeof(double) * 3 * static_cast<std::size_t>(n > 0 ? n : 0));
  double centroid[3];
  center_(natoms, types, work, centroid);
}

namespace corvin {
namespace {

// The exact search with its messages, then the ladder: the tolerance grows by the factor per step
// until a search finds a higher group, or the tolerance passes the limit. A step counts only when its
// list is whole: no operation was removed for leaving an atom without a partner, and every column of
// its table is a permutation of the atoms (wide windows can send two atoms to one image). Its group is
// higher when it holds every permutation of the exact group and has more operations, or has fewer
// orbits, fewer degrees of freedom with as many orbits, or is linear; and it is taken only when it is
// a whole group (isWholeGroup). A step whose group would need more than 48 operations counts as not
// found. Returns whether a higher group was found.
//
// A step that does not count leaves nothing behind but its group code, its orbit and degree counts
// (when not defaulted to "CNV") and its coordinates, and every later step overwrites them: so, unless
// fullSteps, a step before the last builds no list for a defaulted group and stops building one at
// its first column that sends two atoms to one. When the ladder ends, the counts of the last step
// that made them are counted again if that step stopped early. Every other answer the same.
bool findSymmetry(bool fullSteps, int natoms, const int* types, const double* xyz, Scratch& s, char* grp,
                  int& norder, int& nops, int& nuniq, int& ndof, double* xyzA, LadderResult& higher) {
  std::array<double, 9 * kMaxOps> symops{};
  double R[9];
  const int on = 1;
  double x = kLadderStart;
  symtry_(&natoms, types, xyz, grp, &norder, s.exact.data(), R, &nops, s.atmperm.data(), symops.data(),
          &x, &on, &on, 3);
  finishSearch(natoms, s.exact.data(), R, nops, symops.data(), grp, norder, &nuniq, &ndof, x,
               s.atmperm.data(), s.iuniq.data(), s.iwork.data(), s.marks.data());
  const PermutationColumns exactGroup(natoms, nops, s.atmperm.data(), s.exactColumns());

  // The tolerance of the last step whose counts were not made, while no later step made its own.
  std::optional<double> uncounted;
  for (;;) {
    x = x * kLadderFactor;
    if (x > kLadderLimit) {
      higher.nops = 0;
      if (uncounted) {
        // The same search again gives the same list (the kept verdicts and permutations are proofs,
        // not guesses). It leaves the tolerance of the last step, and its coordinates go where the
        // exact ones were, which nothing reads once no higher group was found.
        const double lastTolerance = symtol;
        char code[3];
        int order = 1, count = 0;
        searchOperations(&natoms, types, xyz, code, &order, s.exact.data(), R, &count, s.atmperm.data(),
                         symops.data(), &*uncounted, &on, &on);
        countDegreesOfFreedom(natoms, count, code, order, &higher.ndof, &higher.nuniq, s.iuniq.data(),
                              s.atmperm.data(), s.marks.data());
        symtol = lastTolerance;
      }
      return false;
    }
    const bool last = x * kLadderFactor > kLadderLimit;
    BrokenColumnStop stop{s.marks.data()};
    higher.nops = 0;
    const SearchOutcome o = searchOperations(&natoms, types, xyz, higher.grp, &higher.norder, xyzA, R,
                                             &higher.nops, s.atmperm.data(), symops.data(), &x, &on, &on,
                                             fullSteps || last ? nullptr : &stop, !fullSteps || last);
    if (o.defaulted == GroupDefault::ToCnv) {
      higher.nops = 0;
      continue;
    }
    if (o.unfinished) {
      uncounted = x;
      continue;
    }
    uncounted.reset();
    countDegreesOfFreedom(natoms, higher.nops, higher.grp, higher.norder, &higher.ndof, &higher.nuniq,
                          s.iuniq.data(), s.atmperm.data(), s.marks.data());
    // The tests of a whole list come after the cheaper ones of a higher group.
    const bool holdsExact = higher.nops > nops && exactGroup.containedIn(higher.nops, s.atmperm.data());
    const bool becameLinear = isLinearGroup(higher.grp) && !isLinearGroup(grp) && !sameGroup(grp, group::CI);
    const bool higherGroup = holdsExact || higher.nuniq < nuniq ||
                             (higher.ndof > 0 && higher.ndof < ndof && higher.nuniq == nuniq) || becameLinear;
    const bool taken = higherGroup && o.removed == 0 &&
                       columnsArePermutations(natoms, higher.nops, s.atmperm.data(), s.marks.data()) &&
                       isWholeGroup(natoms, higher.grp, higher.norder, higher.nops, s.atmperm.data());
    // The coordinates of a step not taken are overwritten by the next step's: only those of the step
    // taken and of the last step are finished.
    if (taken || last) {
      finishCoordinates(natoms, xyzA, R, higher.nops, symops.data(), &higher.nuniq, x, s.atmperm.data(),
                        s.iuniq.data(), s.iwork.data());
    }
    if (taken) return true;
  }
}

}  // namespace

int searchSymmetry(bool fullSteps, int natoms, const int* types, const double* xyz, char* grp, int* nops,
                   int* nuniq, int* ndof, double* xyzA, char* grpA, int* nopsA, int* nuniqA, int* ndofA,
                   double* rms, double* dev) {
  if (types == nullptr || xyz == nullptr || grp == nullptr || nops == nullptr || nuniq == nullptr ||
      ndof == nullptr || xyzA == nullptr || grpA == nullptr || nopsA == nullptr || nuniqA == nullptr ||
      ndofA == nullptr || rms == nullptr || dev == nullptr) {
    return 0;
  }
  if (natoms > kMaxCountedAtoms) return 0;  // 3 natoms - 6 would not fit
  std::memcpy(grp, "C1 ", 4);
  grpA[3] = '\0';
  *nops = 1;
  *nuniq = natoms;
  *ndof = (natoms == 1 || natoms == 2 || natoms < 1) ? 0 : 3 * natoms - 6;
  if (natoms <= 1) return 0;

  // One search for the whole ladder: every step searches the same molecule, and the verdicts and
  // permutations found at one tolerance serve the later ones.
  SearchScope search;
  search.checker().keepPermutations();
  Scratch s;
  try {
    const auto n = static_cast<std::size_t>(natoms);
    s.exact.resize(3 * n);
    s.marks.resize(n);
    s.atmperm.resize(2 * static_cast<std::size_t>(kMaxOps) * n);
    s.iuniq.resize(n);
    s.iwork.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (const std::length_error&) {
    return 0;
  }

  int norder = 1;
  LadderResult higher;
  const bool found =
      findSymmetry(fullSteps, natoms, types, xyz, s, grp, norder, *nops, *nuniq, *ndof, xyzA, higher);
  grp[3] = '\0';
  prettygroup_(grp, norder);
  std::memcpy(grpA, higher.grp, 3);
  *nopsA = higher.nops;
  *nuniqA = higher.nuniq;
  *ndofA = higher.ndof;
  if (!found || higher.nops < 1) return 0;
  prettygroup_(grpA, higher.norder);

  double d = 0.0;
  for (std::size_t i = 0; i < s.exact.size(); ++i) {
    const double e = s.exact[i] - xyzA[i];
    d += e * e;
  }
  *dev = std::sqrt(d);
  *rms = std::sqrt(d / natoms);
  return 1;
}

}  // namespace corvin

CORVIN_EXPORT int symsearch_(int natoms, const int* types, const double* xyz, char* grp, int* nops,
                             int* nuniq, int* ndof, double* xyzA, char* grpA, int* nopsA, int* nuniqA,
                             int* ndofA, double* rms, double* dev) {
  return searchSymmetry(false, natoms, types, xyz, grp, nops, nuniq, ndof, xyzA, grpA, nopsA, nuniqA, ndofA,
                        rms, dev);
}
