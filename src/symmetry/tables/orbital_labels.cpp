#include "symmetry/tables/orbital_labels.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>

#include "corvin/symmetry.h"
#include "export.h"
#include "symmetry/primitives/conventions.h"
#include "symmetry/operations/operation_table.h"
#include "symmetry/tables/shell_transforms.h"
#include "vec3.h"

namespace corvin {

int roundHalfAway(double v) {
  if (!(v == v)) return 0;
  const double r = v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

void nintch_(const int* i, const int* nops, const int* /*unused*/, const double* v, int* ichr) {
  int* column = ichr + static_cast<std::size_t>(*nops) * static_cast<std::size_t>(*i - 1);
  for (int k = 0; k < *nops; ++k) column[k] = roundHalfAway(v[k]);
}

void clssum_(const int* entry, const int* nops, double* v, const DegenerateGroup* table) {
  const DegenerateGroup& e = table[*entry - 1];
  for (int k = 1; k <= *nops; ++k)
    if (e.classMap[k - 1] != k) v[e.classMap[k - 1] - 1] += v[k - 1];
  for (int k = 1; k <= *nops; ++k)
    if (e.classMap[k - 1] != k) v[k - 1] = v[e.classMap[k - 1] - 1];
  for (int k = 0; k < *nops; ++k) v[k] *= e.weight[k];
}

int grpidx_(const char* grp, const int* norder, int /*grp_len*/) {
  for (std::size_t e = 0; e < degrplist.size(); ++e)
    if (sameGroup(grp, degrplist[e].name) && degrplist[e].order == *norder) return static_cast<int>(e) + 1;
  return 0;
}

int irrmatch_(const int* i, const int* nops, const int* /*unused*/, const int* nirr, const int* ichr, const int* table,
              char* labels, const char* irrlabels, int /*labels_len*/, int /*irrlabels_len*/) {
  const int* column = ichr + static_cast<std::size_t>(*nops) * static_cast<std::size_t>(*i - 1);
  for (int r = 0; r < *nirr; ++r) {
    bool same = true;
    for (int k = 0; k < *nops && same; ++k) same = table[r + kIntegerTableRows * k] == column[k];
    if (!same) continue;
    char* label = labels + static_cast<std::size_t>(kLabelLength) * static_cast<std::size_t>(*i - 1);
    for (int c = 0; c < kLabelLength; ++c) label[c] = irrlabels[kLabelLength * r + c];
    return 1;
  }
  return 0;
}

namespace {

// One attempt of the tetrahedral second chance: v(1) := first, the weights of row `row` on the rest.
int tdAttempt(const int* row, double first, const int* i, const int* nops, double* v, const int* nirr,
              const int* table, const char* irrlabels, int* ichr, char* labels, const DegenerateGroup* degenerate) {
  const DegenerateGroup& w = degenerate[*row - 1];
  v[0] = first;
  for (int k = 1; k < *nops; ++k) {
    const int weight = w.weight[k];
    if (weight >= 0)
      v[k] *= weight;
    else
      v[k] /= -weight;
  }
  const int unused = 0;
  nintch_(i, nops, &unused, v, ichr);
  return irrmatch_(i, nops, &unused, nirr, ichr, table, labels, irrlabels, 0, 0);
}

}  // namespace

int tdlabel_(const int* entry, const int* i, const int* nops, double* v, const int* nirr, const int* table,
             const char* irrlabels, int* ichr, char* labels, const DegenerateGroup* degenerate, int /*irrlabels_len*/,
             int /*labels_len*/) {
  std::array<double, kMaxOps> saved{};
  for (int k = 0; k < *nops; ++k) saved[k] = v[k];
  const int rowA = *entry + kTdWeightRowA;
  if (tdAttempt(&rowA, 3.0, i, nops, v, nirr, table, irrlabels, ichr, labels, degenerate)) return 1;
  for (int k = 0; k < *nops; ++k) v[k] = saved[k];
  const int rowB = *entry + kTdWeightRowB;
  return tdAttempt(&rowB, 2.0, i, nops, v, nirr, table, irrlabels, ichr, labels, degenerate);
}

namespace {

constexpr double kLeadingMagnitude = 0.1;  // least |coefficient| of an orbital's leading function
constexpr double kNegligibleImage = 1e-6;  // an image coefficient up to this magnitude counts as 0
constexpr char kNoSymmetryLabel[] = " A ";
constexpr char kUnmatchedLabel[] = "???";

enum ShellClass { kShellS = 0, kShellP = 1, kShellD = 2 };

int functionsOf(const shellrec& s) {
  switch (s.shellclass) {
    case kShellS: return 1;
    case kShellP: return s.shellform == 0 ? 4 : 3;
    default: return s.shellform == 0 ? kCartesianD : kSphericalD;
  }
}

bool sameShellKind(const shellrec& a, const shellrec& b) {
  return a.shellclass == b.shellclass && a.shellform == b.shellform;
}

// The arguments the labelling reads: nothing outside the arrays is ever reached when this holds.
// The shells of one atom must be contiguous, and an atom that an operation carries onto another
// must find the same list of shells there; every operation must give every atom a partner.
bool usableBasis(int natoms, int nbf, int nshell, const shellrec* shells, int nops, const int* atmperm) {
  if (natoms < 1 || nbf < 0 || nshell < 0 || nops < 1 || nops > kMaxOps) return false;
  std::size_t total = 0;
  for (int s = 0; s < nshell; ++s) {
    const shellrec& sh = shells[s];
    if (sh.shellclass < kShellS || sh.shellclass > kShellD || sh.shellform < 0 || sh.shellform > 1) return false;
    if (sh.shellatom < 1 || sh.shellatom > natoms) return false;
    total += static_cast<std::size_t>(functionsOf(sh));
  }
  if (total > static_cast<std::size_t>(nbf)) return false;
  for (int i = 1; i <= natoms; ++i)
    for (int k = 1; k <= nops; ++k) {
      const int b = permEntry(atmperm, k, i);
      if (b < 1 || b > natoms) return false;
    }
  auto firstShellOf = [&](int atom) {
    for (int t = 0; t < nshell; ++t)
      if (shells[t].shellatom == atom) return t;
    return -1;
  };
  for (int s = 0; s < nshell; ++s) {
    const int a = shells[s].shellatom;
    if (s > 0 && shells[s - 1].shellatom == a) continue;
    if (firstShellOf(a) != s) return false;  // the atom's shells are split
    int count = 0;
    while (s + count < nshell && shells[s + count].shellatom == a) ++count;
    for (int k = 1; k <= nops; ++k) {
      const int b = permEntry(atmperm, k, a);
      if (b == a) continue;
      const int t = firstShellOf(b);
      if (t < 0 || t + count > nshell) return false;
      for (int j = 0; j < count; ++j)
        if (shells[t + j].shellatom != b || !sameShellKind(shells[s + j], shells[t + j])) return false;
      if (t + count < nshell && shells[t + count].shellatom == b) return false;
    }
  }
  return true;
}

void writeLabel(char* labels, int i, const char* text) {
  char* label = labels + static_cast<std::size_t>(kLabelLength) * static_cast<std::size_t>(i - 1);
  for (int c = 0; c < kLabelLength; ++c) label[c] = text[c];
}

// The d transformations of every operation, built for a form the first time an orbital needs it.
// Row c of the matrix for operation k gives the coefficient at function c of the orbital carried
// by the inverse operation, as row c of M does for p functions. The spherical functions are
// orthonormal, so that is row c of the transformation D(M) itself. The Cartesian ones are not
// (xx and yy overlap, the products carry sqrt(3)), so D(M) read by rows would only be right for
// operations that permute the axes; the row is taken from the transposed transformation of the
// inverse, D(M^T)^T, which equals D(M) for those operations and is exact for every other one.
class DTransforms {
 public:
  DTransforms(int nops, const double* symops) : nops_(nops), symops_(symops) {}
  const double* of(bool spherical, int op) {
    const int f = spherical ? 1 : 0;
    if (!built_[f]) {
      for (int k = 1; k <= nops_; ++k) build(spherical, opMatrix(symops_, k), d_[f][k - 1].data());
      built_[f] = true;
    }
    return d_[f][op - 1].data();
  }

 private:
  static void build(bool spherical, const double* m, double* out) {
    if (spherical) {
      dShellTransform(m, true, out);
      return;
    }
    Mat3 inverse{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) inverse[i + 3 * j] = m[j + 3 * i];
    std::array<double, 36> d{};
    dShellTransform(inverse.data(), false, d.data());
    for (int c = 0; c < kCartesianD; ++c)
      for (int j = 0; j < kCartesianD; ++j) out[c + 6 * j] = d[j + 6 * c];
  }

  int nops_;
  const double* symops_;
  std::array<bool, 2> built_{};
  std::array<std::array<std::array<double, 36>, kMaxOps>, 2> d_{};
};

}  // namespace

}  // namespace corvin

CORVIN_EXPORT void getsyml_(const int* natoms, const int* nbf, const int* nshell, const shellrec* shells,
                            const int* nops, const char* grp, const int* norder, const int* atmperm,
                            const double* symops, int* ifirst, int* ichr, const double* cmo, char* labels,
                            int /*grp_len*/, int /*labels_len*/) {
  using namespace corvin;
  const int n = *nbf;
  if (sameGroup(grp, group::C1)) {
    for (int i = 1; i <= n; ++i) writeLabel(labels, i, kNoSymmetryLabel);
    return;
  }
  for (int i = 1; i <= n; ++i) writeLabel(labels, i, kUnmatchedLabel);

  int lok = kLogicalFalse, nirr = 0;
  std::array<int, kIntegerTableRows * kMaxOps> table{};
  std::array<char, kLabelLength * kIntegerTableRows> irrlabels{};
  fillchar_(grp, norder, nops, &lok, &nirr, irrlabels.data(), table.data(), kGroupCodeLength, kLabelLength);
  if (lok == kLogicalFalse) return;
  if (!usableBasis(*natoms, n, *nshell, shells, *nops, atmperm)) return;

  // First function of each atom that carries shells.
  ifirst[0] = 1;
  int count = 0, previous = 1;
  for (int s = 0; s < *nshell; ++s) {
    if (shells[s].shellatom != previous) ifirst[shells[s].shellatom - 1] = count + 1;
    previous = shells[s].shellatom;
    count += functionsOf(shells[s]);
  }

  const int entry = grpidx_(grp, norder, kGroupCodeLength);
  const bool tetrahedral = sameGroup(grp, group::TD);
  const int unused = 0;
  DTransforms dTransforms(*nops, symops);
  std::array<double, kMaxOps> v{};

  for (int i = 1; i <= n; ++i) {
    const double* column = cmo + static_cast<std::size_t>(n) * static_cast<std::size_t>(i - 1);
    bool finite = true;
    for (int f = 0; f < n && finite; ++f) finite = std::isfinite(column[f]);
    if (!finite) continue;
    auto coef = [column](int f) { return column[f - 1]; };  // 1-based function number

    // Leading function: the first of magnitude 0.1 or more, shell by shell.
    int mu = 0, lead = -1, position = 0;
    for (int s = 0, first = 1; s < *nshell && lead < 0; first += functionsOf(shells[s]), ++s)
      for (int c = 1; c <= functionsOf(shells[s]); ++c)
        if (std::fabs(coef(first + c - 1)) >= kLeadingMagnitude) {
          mu = first + c - 1;
          lead = s;
          position = c;
          break;
        }
    if (lead < 0) continue;

    const shellrec& shell = shells[lead];
    const int a = shell.shellatom;
    const int o = mu - ifirst[a - 1];
    bool sFunction = shell.shellclass == kShellS;
    int c = position;
    if (shell.shellclass == kShellP && shell.shellform == 0) {
      if (position == 1)
        sFunction = true;
      else
        c = position - 1;
    }
    const bool spherical = shell.shellform == 1;
    const int dCount = spherical ? kSphericalD : kCartesianD;
    const double lead_coef = coef(mu);

    for (int k = 1; k <= *nops; ++k) {
      const int base = ifirst[permEntry(atmperm, k, a) - 1] + o;
      double u = 0.0;
      if (sFunction) {
        u = coef(base);
      } else if (shell.shellclass == kShellP) {
        const double* m = opMatrix(symops, k);
        for (int s = 1; s <= 3; ++s) u += m[(c - 1) + 3 * (s - 1)] * coef(base - c + s);
      } else {
        const double* d = dTransforms.of(spherical, k);
        for (int j = 1; j <= dCount; ++j) u += d[(c - 1) + 6 * (j - 1)] * coef(base - c + j);
      }
      v[k - 1] = std::fabs(u) > kNegligibleImage ? u / lead_coef : 0.0;
    }
    v[0] = 1.0;

    bool beyondUnit = false;
    for (int k = 0; k < *nops; ++k)
      if (std::abs(static_cast<long long>(roundHalfAway(v[k]))) != 1) beyondUnit = true;

    bool summed = false;
    if (entry != 0 && beyondUnit) {
      clssum_(&entry, nops, v.data(), degrplist.data());
      summed = true;
    }
    nintch_(&i, nops, &unused, v.data(), ichr);
    if (irrmatch_(&i, nops, &unused, &nirr, ichr, table.data(), labels, irrlabels.data(), 0, 0)) continue;
    if (entry == 0) continue;
    if (!summed) {
      clssum_(&entry, nops, v.data(), degrplist.data());
      nintch_(&i, nops, &unused, v.data(), ichr);
      if (irrmatch_(&i, nops, &unused, &nirr, ichr, table.data(), labels, irrlabels.data(), 0, 0)) continue;
    }
    if (tetrahedral)
      tdlabel_(&entry, &i, nops, v.data(), &nirr, table.data(), irrlabels.data(), ichr, labels, degrplist.data(), 0, 0);
  }
}
