#include "support/ladder_by_steps.h"

#include <cmath>
#include <cstring>

#include "corvin/symmetry.h"

namespace corvin::test {
namespace {

struct Step {
  char grp[4] = "C1 ";
  int norder = 1, nops = 0, nuniq = 0, ndof = 0;
  std::vector<double> xyz;
};

// Orbits, degrees of freedom and symmetrised coordinates of one search, then the coordinates turned
// back into the caller's frame (x := R^T x).
void finish(Step& s, const std::vector<int>& types, const double* R, const std::vector<int>& atmperm,
            std::vector<double>& symops, double tol) {
  const int n = static_cast<int>(types.size());
  std::vector<int> iuniq(static_cast<std::size_t>(n)), iwork(static_cast<std::size_t>(n) * n), marks(static_cast<std::size_t>(n));
  int ierr = 0;
  mmnumdof_(&n, &s.nops, s.grp, &s.norder, &s.ndof, &s.nuniq, iuniq.data(), atmperm.data(), iwork.data(), &ierr, 3);
  tidysym_(&n, &s.nuniq, iuniq.data(), &s.nops, atmperm.data(), symops.data(), marks.data(), s.xyz.data(), &tol);
  for (int i = 0; i < n; ++i) {
    double* x = s.xyz.data() + 3 * i;
    const double v[3] = {x[0], x[1], x[2]};
    for (int j = 0; j < 3; ++j) x[j] = R[3 * j] * v[0] + R[3 * j + 1] * v[1] + R[3 * j + 2] * v[2];
  }
}

}  // namespace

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
  out.nops = exact.nops;
  out.nuniq = exact.nuniq;
  out.ndof = exact.ndof;
  char name[4];
  std::memcpy(name, exact.grp, 4);
  prettygroup_(name, exact.norder);
  out.grp = name;
  for (int step = 1;; ++step) {
    x = x * 1.0499999523162842;
    if (x > 1.0) return out;
    Step s;
    s.xyz.assign(xyz.size(), 0.0);
    // A dihedral group whose list would not fit 48 places (order 13 and up) counts as not found.
    {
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
    const bool linear = s.grp[1] == 'I' && exact.grp[1] != 'I' && std::strncmp(s.grp, "CI ", 3) != 0;
    if (!(s.nops > exact.nops || s.nuniq < exact.nuniq || (s.ndof > 0 && s.ndof < exact.ndof && s.nuniq == exact.nuniq) ||
          linear)) {
      continue;
    }
    out.result = 1;
    out.step = step;
    std::memcpy(name, s.grp, 4);
    prettygroup_(name, s.norder);
    out.grpA = name;
    out.nopsA = s.nops;
    out.nuniqA = s.nuniq;
    out.ndofA = s.ndof;
    double d = 0.0;
    for (std::size_t i = 0; i < xyz.size(); ++i) d += (exact.xyz[i] - s.xyz[i]) * (exact.xyz[i] - s.xyz[i]);
    out.dev = std::sqrt(d);
    out.rms = std::sqrt(d / n);
    out.xyzA = s.xyz;
    return out;
  }
}

}  // namespace corvin::test
