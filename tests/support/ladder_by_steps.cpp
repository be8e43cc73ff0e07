/*
 * Searches for a molecule's symmetry at a tight tolerance, then repeats the search at tolerances
 * growing by about 5 percent until one yields an acceptable higher group or the tolerance passes
 * 1. Every search is followed by finish(), which counts orbits and freedoms and symmetrises the
 * coordinates. The searches share the buffers for R, the permutations and the matrices, so
 * whatever must outlive a step is copied out before the next one.
 */
#include "support/ladder_by_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "corvin/symmetry.h"

namespace corvin::test {
namespace {

// Outcome of one search. The codes are three characters padded with blanks; the fourth place holds
// the terminator.
struct Step {
  char grp[4] = "C1 ";
  int norder = 1, nops = 0, nuniq = 0, ndof = 0;
  std::vector<double> xyz;
};

// Orbits, degrees of freedom and symmetrised coordinates of one search, then the coordinates turned
// back into the caller's frame (x := R^T x).
void finish(Step& s, const std::vector<int>& types, const double* R, const std::vector<int>& atmperm,
            std::vector<double>& symops, double tol) {
  // mmnumdof_ has to run first, since its nuniq and iuniq are inputs of tidysym_. R must still be
  // the one from the search that produced s.xyz, so this runs before the next search overwrites
  // it.
  const int n = static_cast<int>(types.size());
  std::vector<int> iuniq(static_cast<std::size_t>(n)), iwork(static_cast<std::size_t>(n) * n), marks(static_cast<std::size_t>(n));
  int ierr = 0;
  mmnumdof_(&n, &s.nops, s.grp, &s.norder, &s.ndof, &s.nuniq, iuniq.data(), atmperm.data(), iwork.data(), &ierr, 3);
  tidysym_(&n, &s.nuniq, iuniq.data(), &s.nops, atmperm.data(), symops.data(), marks.data(), s.xyz.data(), &tol);
  for (int i = 0; i < n; ++i) {
    double* x = s.xyz.data() + 3 * i;
    // The copy is needed because x is overwritten while all three old components are still in use.
    const double v[3] = {x[0], x[1], x[2]};
    for (int j = 0; j < 3; ++j) x[j] = R[3 * j] * v[0] + R[3 * j + 1] * v[1] + R[3 * j + 2] * v[2];
  }
}

// Takes a copy because it sorts. {2, 1, 3} passes; {1, 1, 3} fails at the second place, and a 0
// for a missing partner fails at the first.
bool isPermutation(std::vector<int> c) {
  std::sort(c.begin(), c.end());
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] != static_cast<int>(i) + 1) return false;
  }
  return true;
}

}  // namespace

std::vector<int> column(const std::vector<int>& atmperm, int natoms, int k) {
  std::vector<int> c(static_cast<std::size_t>(natoms));
  for (int i = 0; i < natoms; ++i) c[static_cast<std::size_t>(i)] = atmperm[static_cast<std::size_t>(k + 48 * i)];
  return c;
}

// Codes are compared with their padding blanks. For n = 3, "CN " gives 3, "DN " gives 6 and "DNH"
// gives 12. The -1 matches no operation count, so a caller comparing the two rejects unlisted
// codes.
int wholeGroupOrder(const std::string& code, int n) {
  const std::string c = code.substr(0, 3);
  if (c == "C1 ") return 1;
  if (c == "CS " || c == "CI ") return 2;
  if (c == "CN ") return n;
  if (c == "CNV" || c == "CNH" || c == "S2N" || c == "DN ") return 2 * n;
  if (c == "DND" || c == "DNH") return 4 * n;
  if (c == "TD " || c == "TH " || c == "O  ") return 24;
  if (c == "OH ") return 48;
  return -1;
}

LadderResult ladderBySteps(const std::vector<double>& xyz, const std::vector<int>& types) {
  const int n = static_cast<int>(types.size()), on = 1;
  std::vector<int> atmperm(static_cast<std::size_t>(48) * n);
  std::vector<double> symops(9 * 48);
  double R[9];
  Step exact;
  exact.xyz.assign(xyz.size(), 0.0);
  double x = 1e-4;
  symtry_(&n, types.data(), xyz.data(), exact.grp, &exact.norder, exact.xyz.data(), R, &exact.nops, atmperm.data(),
          symops.data(), &x, &on, &on, 3);
  finish(exact, types, R, atmperm, symops, x);
  LadderResult out;
  out.atmperm = atmperm;
  // The exact group's columns are kept apart because atmperm is refilled by each later search.
  std::vector<std::vector<int>> exactColumns;
  for (int k = 0; k < exact.nops; ++k) exactColumns.push_back(column(atmperm, n, k));
  out.nops = exact.nops;
  out.nuniq = exact.nuniq;
  out.ndof = exact.ndof;
  // The display name is made in a copy, so exact.grp keeps the raw code that the linear check
  // below reads.
  char name[4];
  std::memcpy(name, exact.grp, 4);
  prettygroup_(name, exact.norder);
  out.grp = name;
  // Skipped steps still advance both step and x, so the step number always identifies the
  // tolerance. The last one tried is step 188, as 1e-4 times 1.05 to the power 189 is about 1.01.
  for (int step = 1;; ++step) {
    x = x * 1.0499999523162842;
    if (x > 1.0) return out;
    Step s;
    s.xyz.assign(xyz.size(), 0.0);
    // A dihedral group whose list would not fit 48 places (order 13 and up) counts as not found.
    {
      // These groups have four times their order in operations: 48 at order 12, but 52 at order
      // 13. The tolerance goes in as the copy t, which leaves x untouched for the search below.
      char found[3];
      int order = 0;
      double t = x;
      symaxs_(&n, types.data(), xyz.data(), s.xyz.data(), R, found, &order, &t, &on, &on, 3);
      if ((std::strncmp(found, "DNH", 3) == 0 || std::strncmp(found, "DND", 3) == 0) && order >= 13) continue;
    }
    int status = 0;
    symtryq_(&n, types.data(), xyz.data(), s.grp, &s.norder, s.xyz.data(), R, &s.nops, atmperm.data(), symops.data(),
             &x, &on, &on, &status, 3);
    finish(s, types, R, atmperm, symops, x);
    // A list cut by the removal (status counts the removed operations) or with a column that is no
    // permutation is no group: the step counts as not found.
    if (status > 0) continue;
    std::vector<std::vector<int>> columns;
    for (int k = 0; k < s.nops; ++k) columns.push_back(column(atmperm, n, k));
    if (!std::all_of(columns.begin(), columns.end(), isPermutation)) continue;
    // Columns are matched by content, not by index, so the two lists may hold their operations in
    // different orders.
    const bool holdsExact = std::all_of(exactColumns.begin(), exactColumns.end(), [&](const std::vector<int>& e) {
      return std::find(columns.begin(), columns.end(), e) != columns.end();
    });
    const bool linear = s.grp[1] == 'I' && exact.grp[1] != 'I' && std::strncmp(s.grp, "CI ", 3) != 0;
    // A step is of interest if it extends the exact group, has fewer unique atoms, has the same
    // number of them but fewer freedoms (a count of 0 does not qualify), or turns linear.
    if (!((s.nops > exact.nops && holdsExact) || s.nuniq < exact.nuniq || (s.ndof > 0 && s.ndof < exact.ndof && s.nuniq == exact.nuniq) ||
          linear)) {
      continue;
    }
    // Taken only as a whole group: as many operations as the code and order say, closed under
    // products (the linear codes' lists as they are).
    if (s.grp[1] != 'I' || std::strncmp(s.grp, "CI ", 3) == 0) {
      if (s.nops != wholeGroupOrder(std::string(s.grp, 3), s.norder)) continue;
      // Closure is enough to make a finite set of permutations a group. The product applies b
      // first, then a: a = {2, 3, 1} and b = {2, 1, 3} give {3, 2, 1}. The indexing relies on the
      // permutation check above.
      bool closed = true;
      for (const auto& a : columns) {
        for (const auto& b : columns) {
          std::vector<int> product(b.size());
          for (std::size_t i = 0; i < b.size(); ++i) product[i] = a[static_cast<std::size_t>(b[i] - 1)];
          closed = closed && std::find(columns.begin(), columns.end(), product) != columns.end();
        }
      }
      if (!closed) continue;
    }
    out.result = 1;
    out.step = step;
    std::memcpy(name, s.grp, 4);
    prettygroup_(name, s.norder);
    out.grpA = name;
    out.nopsA = s.nops;
    out.nuniqA = s.nuniq;
    out.ndofA = s.ndof;
    // Both coordinate sets are in the caller's frame, so they are subtracted without any fitting.
    // rms divides by atoms, not coordinates: four atoms each 0.1 apart give dev 0.2 and rms 0.1.
    double d = 0.0;
    for (std::size_t i = 0; i < xyz.size(); ++i) d += (exact.xyz[i] - s.xyz[i]) * (exact.xyz[i] - s.xyz[i]);
    out.dev = std::sqrt(d);
    out.rms = std::sqrt(d / n);
    out.xyzA = s.xyz;
    out.codeA.assign(s.grp, 3);
    out.norderA = s.norder;
    out.atmpermA = atmperm;
    return out;
  }
}

}  // namespace corvin::test
