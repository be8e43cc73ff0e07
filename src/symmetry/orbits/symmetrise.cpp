/*
 * Makes coordinates, gradients, atom tensors and a full Cartesian matrix obey an operation list,
 * and thins such a list to distinct operations. The vector routines share regenerate, which takes
 * one representative per orbit as given and rewrites the atoms its operations reach, so deviations
 * in those atoms are discarded; avgcart_ averages over the whole list instead. tidysym_ first
 * cleans the coordinates and may put other representatives into iuniq. Lists of more than 48
 * operations are refused, since the permutation table has 48 places per atom.
 */
#include "symmetry/orbits/symmetrise.h"

#include <array>
#include <cmath>

#include "export.h"
#include "fortran/blas.h"
#include "output/bytes.h"
#include "symmetry/orbits/equal_magnitudes.h"
#include "symmetry/operations/operation_table.h"
#include "vec3.h"

namespace corvin {
namespace {

// Bounds for the caller's atom numbers: natoms when known (> 0), otherwise unchecked, for the
// routine whose natoms argument plays no part.
struct AtomRange {
  int natoms;
  // A natoms of zero or less switches off the upper bound; atom 0, the mark for no partner, is
  // still refused.
  bool contains(int atom) const { return atom >= 1 && (natoms <= 0 || atom <= natoms); }
};

bool contains(const int* list, int length, int atom) {
  for (int i = 0; i < length; ++i) {
    if (list[i] == atom) return true;
  }
  return false;
}

// Regenerates every orbit from its representative: the first operation that reaches an atom sets
// its vector to M^T times the representative's. `list` holds up to nops + 1 atoms.
void regenerate(AtomRange range, int nuniq, const int* iuniq, int nops, const int* atmperm,
                const double* symops, double* vec, int* list) {
  for (int p = 0; p < nuniq; ++p) {
    const int u = iuniq[p];
    if (!range.contains(u)) continue;
    int length = 0;
    // The representative enters first, so an operation that maps it onto itself cannot overwrite
    // the vector that from points to.
    list[length++] = u;
    const double* from = vec + 3 * (u - 1);
    for (int k = 1; k <= nops; ++k) {
      const int b = permEntry(atmperm, k, u);
      if (!range.contains(b) || contains(list, length, b)) continue;
      list[length++] = b;
      applyTransposed(opMatrix(symops, k), from, vec + 3 * (b - 1));
    }
  }
}

int zeroCount(const double* v) { return (v[0] == 0.0) + (v[1] == 0.0) + (v[2] == 0.0); }

}  // namespace

void avgcart_(const int* natoms, const int* ncart, const int* nops, const int* atmperm,
              const double* symops, const double* cartin, double* twork, double* wwork,
              double* cartout) {
  const int n = *ncart;
  const int atoms = *natoms;
  if (*nops < 1 || *nops > kMaxOps || n <= 0 || atoms < 0 || 3 * atoms > n) return;
  const auto at = [n](double* m, int r, int c) -> double& { return m[r + static_cast<long>(n) * c]; };
  const long bytes = static_cast<long>(n) * n * static_cast<long>(sizeof(double));
  // zerobytes_ takes its count as an int, so the largest n is 16383: 16384 * 16384 * 8 is already
  // 2^31.
  if (bytes > 0x7fffffffL) return;
  const int nbytes = static_cast<int>(bytes);
  // cartout is cleared before cartin is read, so the two must be separate arrays.
  zerobytes_(&nbytes, cartout);
  for (int k = 1; k <= *nops; ++k) {
    zerobytes_(&nbytes, twork);
    zerobytes_(&nbytes, wwork);
    const double* m = opMatrix(symops, k);
    for (int i = 1; i <= atoms; ++i) {
      const int j = permEntry(atmperm, k, i);
      if (j < 1 || j > atoms) continue;
      for (int c = 0; c < 3; ++c) {
        // If operation k sends atom 1 onto atom 2, M fills rows 0 to 2 of columns 3 to 5. An atom
        // without a partner leaves its rows zero.
        for (int r = 0; r < 3; ++r) at(twork, 3 * (i - 1) + r, 3 * (j - 1) + c) = m[r + 3 * c];
      }
    }
    for (int c = 0; c < n; ++c) {
      for (int r = 0; r < n; ++r) {
        double s = 0.0;
        for (int l = 0; l < n; ++l) s += at(twork, r, l) * cartin[l + static_cast<long>(n) * c];
        at(wwork, r, c) = s;
      }
    }
    for (int c = 0; c < n; ++c) {
      for (int r = 0; r < n; ++r) {
        double s = 0.0;
        for (int l = 0; l < n; ++l) s += at(wwork, r, l) * at(twork, c, l);
        // Reading twork as (c, l) multiplies by its transpose, so each operation adds T C T^T,
        // with C the input matrix.
        at(cartout, r, c) += s;
      }
    }
  }
  const double scale = 1.0 / *nops;
  for (long i = 0; i < static_cast<long>(n) * n; ++i) cartout[i] *= scale;
}

void symtens_(const int* natoms, const int* /*nscr*/, const int* nops, const int* atmperm,
              const double* symops, const int* nuniq, const int* iuniq, double* tens) {
  if (*nops > kMaxOps) return;
  const AtomRange range{*natoms};
  const int three = 3;
  const double one = 1.0;
  const double zero = 0.0;
  for (int p = 0; p < *nuniq; ++p) {
    const int u = iuniq[p];
    if (!range.contains(u)) continue;
    for (int k = 1; k <= *nops; ++k) {
      const int b = permEntry(atmperm, k, u);
      // The representative's own tensor is the source for its images and stays as given. An atom
      // reached by several operations keeps the result of the last one, whereas regenerate keeps
      // the first.
      if (!range.contains(b) || b == u) continue;
      Mat3 mt{};
      const double* m = opMatrix(symops, k);
      // The image's tensor is M^T T M, in step with M^T x for vectors. mt holds M^T T in between,
      // because dgemm must not write over its inputs.
      dgemm_("T", "N", &three, &three, &three, &one, m, &three, tens + 9 * (u - 1), &three, &zero,
             mt.data(), &three, 1, 1);
      dgemm_("N", "N", &three, &three, &three, &one, mt.data(), &three, m, &three, &zero,
             tens + 9 * (b - 1), &three, 1, 1);
    }
  }
}

}  // namespace corvin

using corvin::AtomRange;
using corvin::kMaxOps;

CORVIN_EXPORT void tidysym_(const int* natoms, const int* nuniq, int* iuniq, const int* nops,
                            const int* atmperm, const double* symops, int* iwork, double* xyz,
                            const double* tol) {
  using namespace corvin;
  const int n = *natoms;
  const double t = *tol;
  // This runs before the early return, so small coordinates are cleared even when every atom is
  // its own representative. With a tol of 0.01, 0.004 becomes 0 and 0.006 stays.
  for (int q = 0; q < 3 * n; ++q) {
    if (std::fabs(xyz[q]) < 0.5 * t) xyz[q] = 0.0;
  }
  if (*nuniq == n || *nuniq <= 0 || *nuniq > n || *nops > kMaxOps) return;

  equaliseMagnitudes(xyz, 3 * n, kEqualMagnitudeFactor * t);

  const AtomRange range{n};
  for (int p = 0; p < *nuniq; ++p) {
    const int o = iuniq[p];
    if (!range.contains(o)) continue;
    int length = 0;
    iwork[length++] = o;
    for (int k = 1; k <= *nops; ++k) {
      const int b = permEntry(atmperm, k, o);
      if (range.contains(b) && !contains(iwork, length, b)) iwork[length++] = b;
    }
    // The orbit atom with the most exact zeros becomes the representative: an image at (0, 0.7, 0)
    // replaces one at (0.5, 0.5, 0). Ties keep the earlier atom, and o comes first in the list.
    int best = 0;
    for (int i = 0; i < length; ++i) {
      const int zeros = zeroCount(xyz + 3 * (iwork[i] - 1));
      if (zeros > best) {
        best = zeros;
        iuniq[p] = iwork[i];
      }
    }
  }

  // 49 places hold the representative and up to 48 images.
  std::array<int, kMaxOps + 1> list{};
  regenerate(range, *nuniq, iuniq, *nops, atmperm, symops, xyz, list.data());
}

CORVIN_EXPORT void forcesym_(const int* natoms, const int* nuniq, const int* iuniq, const int* nops,
                             const int* atmperm, const double* symops, double* xyz) {
  if (*nuniq <= 0 || *nops > kMaxOps || (*natoms > 0 && *nuniq > *natoms)) return;
  std::array<int, kMaxOps + 1> list{};
  corvin::regenerate(AtomRange{*natoms}, *nuniq, iuniq, *nops, atmperm, symops, xyz, list.data());
}

CORVIN_EXPORT void symgrad_(const int* natoms, const int* nuniq, const int* iuniq, const int* nops,
                            const int* atmperm, const double* symops, int* iwork, double* grad) {
  // With as many representatives as atoms there is nothing to regenerate. Otherwise iwork serves
  // as the orbit list and needs up to nops + 1 places.
  if (*nuniq == *natoms || *nuniq <= 0 || *nuniq > *natoms || *nops > kMaxOps) return;
  corvin::regenerate(AtomRange{*natoms}, *nuniq, iuniq, *nops, atmperm, symops, grad, iwork);
}

CORVIN_EXPORT void unqops_(const int* iflags, const int* nops, const int* natoms, const int* atmperm,
                           const double* symops, int* nopsout, int* atmpermout, double* symopsout) {
  using namespace corvin;
  const int ops = *nops;
  const int atoms = *natoms;
  if (ops > kMaxOps) {
    *nopsout = 0;
    return;
  }
  std::array<int, kMaxOps> kept{};
  int nkept = 0;
  // Operation 1 is kept without a test, and is the only one kept when there are no atoms to
  // compare.
  kept[nkept++] = 1;
  if (atoms > 0) {
    for (int h = 2; h <= ops; ++h) {
      bool distinct = true;
      for (int earlier = 1; earlier < h && distinct; ++earlier) {
        bool differs = false;
        for (int i = 1; i <= atoms && !differs; ++i) {
          // Matrices play no part here: in a planar molecule the reflection in its plane moves no
          // atom, so it is dropped when the identity comes earlier.
          differs = permEntry(atmperm, h, i) != permEntry(atmperm, earlier, i);
        }
        distinct = differs;
      }
      if (distinct) kept[nkept++] = h;
    }
  }

  std::array<int, kMaxOps> chosen{};
  int nchosen = 0;
  // Bit 0 of iflags narrows the distinct operations to those with a diagonal matrix, such as half
  // turns about the coordinate axes; operation 1 passes untested.
  if ((*iflags & 1) != 0) {
    chosen[nchosen++] = kept[0];
    for (int m = 1; m < nkept; ++m) {
      const double* a = opMatrix(symops, kept[m]);
      double all = 0.0;
      for (int i = 0; i < 9; ++i) all += std::fabs(a[i]);
      const double offDiagonal = all - std::fabs(a[0]) - std::fabs(a[4]) - std::fabs(a[8]);
      // The subtraction can leave a rounding residue even for a diagonal matrix, hence a threshold
      // and not a test for zero.
      if (offDiagonal < 1e-8) chosen[nchosen++] = kept[m];
    }
  } else {
    chosen = kept;
    nchosen = nkept;
  }

  *nopsout = nchosen;
  const int nine = 9;
  const int inc = 1;
  // chosen ascends and chosen[m - 1] is at least m, so no place is overwritten before a later
  // operation has been read from it.
  for (int m = 1; m <= nchosen; ++m) {
    const int op = chosen[m - 1];
    for (int a = 1; a <= atoms; ++a) atmpermout[(m - 1) + kMaxOps * (a - 1)] = permEntry(atmperm, op, a);
    dcopy_(&nine, opMatrix(symops, op), &inc, symopsout + 9 * (m - 1), &inc);
  }
}
