/*
 * Builds symmetry-adapted combinations of basis functions by projecting them with rows of a
 * character table, and prints matrices. symorb_ wraps the caller's arrays in a SymmetryAdapter and
 * calls withinLimits(), build(), summarise() and reorderAndClean() in that order, since the later
 * steps use state the earlier ones leave. build() goes from the highest shell class down, splits
 * the functions of each pass into sets that the operations mix, and projects the irreps out of
 * each set into successive columns of coef. summarise() works out the final column order, which
 * reorderAndClean() applies. prtmat_ is independent of the adapter.
 */
#include "symmetry/tables/symmetry_adapted.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "corvin/symmetry.h"
#include "export.h"
#include "output/print_entries.h"
#include "symmetry/operations/operation_table.h"

namespace corvin {
namespace {

constexpr double kLinked = 1e-7;      // transform elements that tie two functions into one set
constexpr double kVanished = 1e-7;    // squared norm up to which a projection counts as empty
constexpr double kNegligible = 1e-8;  // coefficients below this magnitude become 0
constexpr double kPrintZero = 1e-6;   // prtmat_ prints values up to this magnitude as 0
constexpr int kLabelChars = 3;
constexpr int kMaxComponents = 6;

// Integer part, truncating toward zero; NaN gives 0 and values beyond the int range saturate.
int truncated(double x) {
  if (!(x == x)) return 0;
  // Both bounds are tested before the cast, because converting a double outside the int range is
  // undefined behaviour.
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

void reportNoOrthogonalSet(int shellClass, int pass) {
  static constexpr char kTitle[] = " ***ERROR*** No orthogonal set ";
  static constexpr char kType[] = "             ITYPE = %6d\\n";
  static constexpr char kPass[] = "  IPASS = %6d\\n";
  prtline_(kTitle, static_cast<int>(sizeof kTitle - 1));
  prtint_(kType, &shellClass, static_cast<int>(sizeof kType - 1));
  prtint_(kPass, &pass, static_cast<int>(sizeof kPass - 1));
  prtline_(" ", 1);
}

// One function of a pass: its shell (1-based), component (1-based) and function number (1-based).
struct PassFunction {
  int shell, component, function;
};

// A kind is the number of functions in a shell: 1 for s, 3 for p, 4 for a combined sp shell, 5 or
// 6 for d. The offset lets a p pass step over the s function that opens an sp shell.
struct PassKind {
  int kind;    // shells of this kind take part
  int offset;  // first component at the shell's first function plus this
};

// The builder of one call: the caller's arrays and the fixed working storage.
class SymmetryAdapter {
 public:
  SymmetryAdapter(const int* ispher, const int* nshell, const int* nbf, const int* lmax, const int* nops,
                  const int* shlperm, const double* ptrans, const double* dtrans, const int* ishfirst,
                  const int* ishkind, const double* chartab, const int* nirr, const int* nrow, const int* icplx,
                  double* coef)
      : spherical_(*ispher != 0), nshell_(*nshell), nbf_(*nbf), lmax_(*lmax), nops_(*nops), shlperm_(shlperm),
        ptrans_(ptrans), dtrans_(dtrans), ishfirst_(ishfirst), ishkind_(ishkind), chartab_(chartab), nirr_(*nirr),
        nrow_(*nrow), complexPairs_(*icplx != 0), coef_(coef) {}

  // False (with nothing written) when a count or index lies outside what the storage and the
  // caller's arrays hold.
  bool withinLimits() {
    // These bounds protect the fixed-size arrays of the class, so they have to hold before
    // anything below writes to dim_, row_ or used.
    if (nbf_ < 0 || nbf_ > kMaxBasisFunctions || nops_ < 1 || nops_ > kMaxOps || nirr_ < 0 || nirr_ > kMaxIrreps ||
        nshell_ < 0 || nrow_ < nirr_)
      return false;
    // A one-dimensional irrep projects with its own character row. A larger one uses dim_ matrix
    // rows stored after the nirr character rows. With dimensions 1, 1, 2 the third irrep gets row_
    // = 4 and uses rows 4 and 5, so nrow must be at least 5.
    long long nextRow = nirr_ + 1;
    for (int r = 0; r < nirr_; ++r) {
      dim_[r] = truncated(table(r + 1, 1));
      if (dim_[r] < 1) return false;
      if (dim_[r] == 1) {
        row_[r] = r + 1;
      } else {
        row_[r] = static_cast<int>(nextRow);
        nextRow += dim_[r];
        if (nextRow - 1 > nrow_) return false;  // matrix rows beyond the table
      }
    }
    // The shells that take part: inside 1..nbf, no function in two of them, images of the same kind.
    std::array<bool, kMaxBasisFunctions> used{};
    // As no function may belong to two shells, a pass can never list more than nbf functions,
    // which keeps passFns_ and member_ within their size. Shells that take no part are not
    // checked.
    for (int s = 1; s <= nshell_; ++s) {
      const int kind = ishkind_[s - 1];
      if (!takesPart(kind)) continue;
      const int first = ishfirst_[s - 1];
      if (first < 1 || first > nbf_ - kind + 1) return false;
      for (int f = first; f < first + kind; ++f) {
        if (used[f - 1]) return false;
        used[f - 1] = true;
      }
      // The projection writes straight to the functions of the image shell, so an image of another
      // kind would send coefficients to the wrong functions or outside the column.
      for (int k = 1; k <= nops_; ++k) {
        const int t = imageShell(k, s);
        if (t < 1 || t > nshell_ || ishkind_[t - 1] != kind) return false;
      }
    }
    return true;
  }

  // The reason for a refusal is reported under the highest class asked for and pass 0.
  int refusalClass() const { return std::max(0, std::min(lmax_, 2)); }

  // Steps up to the columns in their final order; false after a reported failure.
  bool build() {
    std::fill(coef_, coef_ + static_cast<std::size_t>(nbf_) * nbf_, 0.0);
    // Shells of class s and p need two passes, one for pure shells and one for their part of sp
    // shells; d shells need one. The column counter runs on through all passes, so d columns come
    // first until reorderAndClean().
    for (int shellClass = std::min(lmax_, 2); shellClass >= 0; --shellClass) {
      loadTransforms(shellClass);
      const int passes = shellClass == 2 ? 1 : 2;
      for (int pass = 1; pass <= passes; ++pass)
        if (!runPass(shellClass, pass)) return false;
    }
    return true;
  }

  // Needs the column marks and counts of a finished build(). Columns are grouped by irrep, and
  // within an irrep by partner. With d = 2 and three copies, the first partners go to positions 1,
  // 2, 3 and the second partners to 4, 5, 6.
  void summarise(int* nsym, int* symcnt, int* symdim, char* symlab, const char* labels) {
    int entries = 0, placed = 0;
    auto append = [&](int r, int dimension) {
      symcnt[entries] = count_[r];
      symdim[entries] = dimension;
      std::memcpy(symlab + kLabelChars * entries, labels + kLabelChars * r, kLabelChars);
      ++entries;
    };
    for (int r = 0; r < nirr_; ++r) {
      if (count_[r] == 0) continue;
      const int d = dim_[r];
      for (int col = 0; col < nbf_; ++col) {
        if (colRep_[col] != r + 1) continue;
        ++placed;
        finalPos_[col] = placed;
        for (int p = 2; p <= d; ++p) finalPos_[col + p - 1] = placed + (p - 1) * count_[r];
      }
      placed += count_[r] * (d - 1);
      // With Cartesian d functions in play, each partner of a degenerate irrep gets an entry of
      // its own with dimension 1. Three copies of a two-dimensional irrep then give two entries
      // (3, 1) instead of one entry (3, 2).
      if (d > 1 && lmax_ >= 2 && !spherical_) {
        for (int p = 0; p < d; ++p) append(r, 1);
      } else {
        append(r, d);
      }
    }
    *nsym = entries;
  }

  void reorderAndClean() {
    const std::size_t n = static_cast<std::size_t>(nbf_);
    // Positions before i are already settled, so the search starts at i. finalPos_ is swapped
    // along with the columns to stay in step with them. Columns never filled hold position 0 and
    // match no i.
    for (int i = 1; i <= nbf_; ++i) {
      int j = i - 1;
      while (j < nbf_ && finalPos_[j] != i) ++j;
      if (j == nbf_ || j == i - 1) continue;
      std::swap_ranges(coef_ + n * (i - 1), coef_ + n * i, coef_ + n * j);
      std::swap(finalPos_[i - 1], finalPos_[j]);
    }
    for (std::size_t e = 0; e < n * n; ++e)
      if (std::fabs(coef_[e]) < kNegligible) coef_[e] = 0.0;
  }

 private:
  double table(int row, int op) const {
    return chartab_[(row - 1) + static_cast<std::size_t>(nrow_) * (op - 1)];
  }
  int imageShell(int op, int shell) const { return permEntry(shlperm_, op, shell); }
  int dKind() const { return spherical_ ? 5 : 6; }
  // A d shell whose form disagrees with the spherical flag is left out, and its functions keep
  // zero coefficients.
  bool takesPart(int kind) const {
    if (lmax_ < 0) return false;
    if (kind == 1 || kind == 4) return true;
    if (kind == 3) return lmax_ >= 1;
    return kind == dKind() && lmax_ >= 2;
  }
  double& c(int function, int column) { return coef_[(function - 1) + static_cast<std::size_t>(nbf_) * column]; }
  double t(int op, int row, int col) const { return transform_[op - 1][(row - 1) + kMaxComponents * (col - 1)]; }
  // Depends on offset_, which runPass() sets before any function number is worked out.
  int functionOf(int shell, int component) const { return ishfirst_[shell - 1] + offset_ + component - 1; }

  void loadTransforms(int shellClass) {
    // The s class uses 1.0 as its single element, so the same projection code serves all classes.
    // Spherical d functions take the leading 5 x 5 part of each 6 x 6 block of dtrans.
    components_ = shellClass == 0 ? 1 : shellClass == 1 ? 3 : (spherical_ ? 5 : 6);
    for (int k = 1; k <= nops_; ++k) {
      std::array<double, 36>& m = transform_[k - 1];
      m.fill(0.0);
      for (int a = 1; a <= components_; ++a)
        for (int b = 1; b <= components_; ++b) {
          double v = 1.0;
          if (shellClass == 1) v = ptrans_[(a - 1) + 3 * (b - 1) + 9 * (k - 1)];
          if (shellClass == 2) v = dtrans_[(a - 1) + 6 * (b - 1) + 36 * (k - 1)];
          m[(a - 1) + kMaxComponents * (b - 1)] = v;
        }
    }
  }

  PassKind passKind(int shellClass, int pass) const {
    if (shellClass == 0) return {pass == 1 ? 1 : 4, 0};
    if (shellClass == 1) return {pass == 1 ? 3 : 4, pass == 1 ? 0 : 1};
    return {dKind(), 0};
  }

  bool runPass(int shellClass, int pass) {
    const PassKind pk = passKind(shellClass, pass);
    offset_ = pk.offset;
    count_pass_ = 0;
    for (int s = 1; s <= nshell_; ++s) {
      if (ishkind_[s - 1] != pk.kind) continue;
      for (int comp = 1; comp <= components_; ++comp) {
        const int f = functionOf(s, comp);
        passFns_[count_pass_++] = {s, comp, f};
        label_[f - 1] = 0;
      }
    }
    const int sets = linkSets(shellClass);
    for (int g = 1; g <= sets; ++g)
      if (!buildSet(g)) {
        reportNoOrthogonalSet(shellClass, pass);
        return false;
      }
    return true;
  }

  // Labels the pass's functions by the sets that the operations mix; returns the set count.
  int linkSets(int shellClass) {
    // Each function starts with a fresh number. When an image already carries another number,
    // everything marked with the current one takes that number, which merges the two sets. The
    // counter moves on only if the fresh number survived.
    int counter = 0;
    for (int e = 0; e < count_pass_; ++e) {
      const PassFunction& pf = passFns_[e];
      const int fresh = counter + 1;
      int current = fresh;
      label_[pf.function - 1] = current;
      // Operation 1 is treated as the identity, which links nothing new; withinLimits() likewise
      // reads the irrep dimensions from its column.
      for (int k = 2; k <= nops_; ++k) {
        const int target = imageShell(k, pf.shell);
        for (int j = 1; j <= components_; ++j) {
          if (shellClass != 0 && std::fabs(t(k, pf.component, j)) < kLinked) continue;
          int& mark = label_[functionOf(target, j) - 1];
          if (mark == 0 || mark == current) {
            mark = current;
            continue;
          }
          const int older = mark;
          for (int q = 0; q < count_pass_; ++q)
            if (label_[passFns_[q].function - 1] == current) label_[passFns_[q].function - 1] = older;
          current = older;
        }
      }
      if (current == fresh) ++counter;
    }
    return counter;
  }

  // A plain sum of squares over the current set; no overlap between basis functions enters.
  double memberNorm2(int column) {
    double sum = 0.0;
    for (int i = 0; i < members_; ++i) sum += c(member_[i].function, column) * c(member_[i].function, column);
    return sum;
  }
  // norm2 must be above zero; the callers turn away anything below kVanished first.
  void scaleMembers(int column, double norm2) {
    const double k = 1.0 / std::sqrt(norm2);
    for (int i = 0; i < members_; ++i) {
      double& v = c(member_[i].function, column);
      v *= k;
      if (std::fabs(v) < kNegligible) v = 0.0;
    }
  }
  // Adds weight times the image of member (shell, component) under every operation, each image
  // weighted by the character row `row` at that operation.
  void addProjection(const PassFunction& seed, double weight, int row, int column) {
    for (int k = 1; k <= nops_; ++k) {
      const int target = imageShell(k, seed.shell);
      const double chi = table(row, k);
      for (int j = 1; j <= components_; ++j)
        c(functionOf(target, j), column) += t(k, seed.component, j) * weight * chi;
    }
  }

  bool buildSet(int g) {
    members_ = 0;
    for (int e = 0; e < count_pass_; ++e)
      if (label_[passFns_[e].function - 1] == g) member_[members_++] = passFns_[e];
    // Numbers can fall empty: if a function joins set 1 and then meets set 2, all of set 1 is
    // renumbered to 2 and nothing is left under 1.
    if (members_ == 0) return true;

    // Trace of each operation over the set. A shell carried onto another one contributes nothing
    // to the diagonal.
    std::array<double, kMaxOps> chi{};
    for (int k = 1; k <= nops_; ++k)
      for (int i = 0; i < members_; ++i)
        if (imageShell(k, member_[i].shell) == member_[i].shell) chi[k - 1] += t(k, member_[i].component, member_[i].component);

    std::array<int, kMaxIrreps> multiplicity{};
    long long needed = 0;
    for (int r = 0; r < nirr_; ++r) {
      double x = 0.0;
      for (int k = 1; k <= nops_; ++k) x += chi[k - 1] * table(r + 1, k);
      // Adding 0.5 absorbs rounding noise before the division by the group order. Three s
      // functions permuted by six operations with traces 3, 0, 0, 1, 1, 1 give a sum of 6 for the
      // totally symmetric irrep, hence one copy.
      int m = truncated(x + 0.5) / nops_;
      // A real pair made of two complex conjugate irreps is counted twice by the sum. For
      // characters 2, -1, -1 and traces 3, 0, 0 the sum is 6, and 6 / 3 = 2 is halved to one copy.
      if (complexPairs_ && dim_[r] == 2) m /= 2;
      multiplicity[r] = m > 0 ? m : 0;
      needed += static_cast<long long>(multiplicity[r]) * dim_[r];
    }
    // A table that matches the operations fills exactly the set's functions.
    if (needed > members_ || nextColumn_ + needed > nbf_) return false;

    for (int r = 0; r < nirr_; ++r) {
      // The seed position carries over between copies of one irrep, so a later copy does not retry
      // functions already used, and it starts again for the next irrep.
      int seed = 0;
      for (int copy = 0; copy < multiplicity[r]; ++copy)
        if (!buildCopy(r, copy, seed)) return false;
    }
    return true;
  }

  // Copy number `copy` (from 0) of irrep r in the current set, from the seeds at and after `seed`.
  bool buildCopy(int r, int copy, int& seed) {
    // A copy takes d adjacent columns. Only its first is marked in colRep_, which is how
    // summarise() finds where a copy starts.
    const int column = nextColumn_++;
    colRep_[column] = r + 1;
    ++count_[r];
    const int d = dim_[r];
    bool found = false;
    while (!found && seed < members_) {
      addProjection(member_[seed++], 1.0, row_[r], column);
      double norm2 = memberNorm2(column);
      if (norm2 <= kVanished) continue;  // the next seed's projection goes onto the same column
      // Orthogonal to the earlier copies of r in this set, nearest first.
      for (int b = 1; b <= copy; ++b) {
        // Copies of one irrep in a set are built back to back, so the first column of the b-th
        // copy before this one lies d * b columns back. Those columns are normalised, so the
        // overlap is directly the amount to subtract.
        const int earlier = column - d * b;
        double overlap = 0.0;
        for (int i = 0; i < members_; ++i) overlap += c(member_[i].function, column) * c(member_[i].function, earlier);
        for (int i = 0; i < members_; ++i) c(member_[i].function, column) -= overlap * c(member_[i].function, earlier);
      }
      if (copy > 0) norm2 = memberNorm2(column);
      if (norm2 < kVanished) {
        // Within the earlier copies: start afresh from the next seed.
        for (int i = 0; i < members_; ++i) c(member_[i].function, column) = 0.0;
        continue;
      }
      scaleMembers(column, norm2);
      found = true;
    }
    if (!found) {
      clearColumn(column);
      return false;
    }
    // Partners are projected from the finished first column, not from a new seed, so that they
    // belong to the same copy. Each coefficient weights the projection of its own function with
    // matrix row p of the irrep.
    for (int p = 2; p <= d; ++p) {
      const int partner = nextColumn_++;
      colRep_[partner] = 0;
      const int row = row_[r] + p - 1;
      for (int i = 0; i < members_; ++i) {
        const double a = c(member_[i].function, column);
        if (std::fabs(a) >= kNegligible) addProjection(member_[i], a, row, partner);
      }
      const double norm2 = memberNorm2(partner);
      if (norm2 < kVanished) {
        clearColumn(partner);
        return false;
      }
      scaleMembers(partner, norm2);
    }
    return true;
  }

  void clearColumn(int column) { std::fill(coef_ + static_cast<std::size_t>(nbf_) * column, coef_ + static_cast<std::size_t>(nbf_) * (column + 1), 0.0); }

  const bool spherical_;
  const int nshell_, nbf_, lmax_, nops_;
  const int* shlperm_;
  const double* ptrans_;
  const double* dtrans_;
  const int* ishfirst_;
  const int* ishkind_;
  const double* chartab_;
  const int nirr_, nrow_;
  const bool complexPairs_;
  double* coef_;

  std::array<int, kMaxIrreps> dim_{}, row_{}, count_{};
  // label_ is indexed by function number, colRep_ and finalPos_ by column in build order. colRep_
  // holds the 1-based irrep at the first column of a copy and 0 elsewhere.
  std::array<int, kMaxBasisFunctions> label_{}, colRep_{}, finalPos_{};
  std::array<PassFunction, kMaxBasisFunctions> passFns_{}, member_{};
  std::array<std::array<double, 36>, kMaxOps> transform_{};
  int components_ = 1, offset_ = 0, count_pass_ = 0, members_ = 0, nextColumn_ = 0;
};

}  // namespace

// Prints blocks of five columns, so n = 7 gives columns 1 to 5 and then 6 to 7. A matrix that is
// not full is read as a packed lower triangle by rows: element (3, 2) is number 3 * 2 / 2 + 2 = 5.
void prtmat_(const double* amat, const int* nmat, const int* ifull, const int* iall) {
  static constexpr char kColumn[] = "            %3d";
  static constexpr char kRow[] = " %3d  ";
  static constexpr char kValue[] = "%14.6E";
  const int n = *nmat;
  const bool full = *ifull != 0, all = *iall != 0;
  auto element = [&](int h, int j) {
    std::size_t at;
    if (full)
      at = static_cast<std::size_t>(h) + static_cast<std::size_t>(n) * (j - 1);
    else if (h < j)
      at = static_cast<std::size_t>(j) * (j - 1) / 2 + h;
    else
      at = static_cast<std::size_t>(h) * (h - 1) / 2 + j;
    const double v = amat[at - 1];
    return !all && std::fabs(v) <= kPrintZero ? 0.0 : v;
  };
  for (int start = 1; start <= n; start += 5) {
    const int end = std::min(start + 4, n);
    for (int j = start; j <= end; ++j) prtint_(kColumn, &j, static_cast<int>(sizeof kColumn - 1));
    prtline_(" ", 1);
    prtline_(" ", 1);
    // In a packed matrix the rows above the block's first column have no elements in it, so they
    // are skipped.
    for (int h = full ? 1 : start; h <= n; ++h) {
      prtint_(kRow, &h, static_cast<int>(sizeof kRow - 1));
      const int last = full ? end : std::min(end, h);
      for (int j = start; j <= last; ++j) {
        const double v = element(h, j);
        prtreal_(kValue, &v, static_cast<int>(sizeof kValue - 1));
      }
      prtline_(" ", 1);
    }
    prtline_(" ", 1);
  }
}

}  // namespace corvin

CORVIN_EXPORT void symorb_(const int* ispher, const int* nshell, const int* nbf, const int* lmax, const int* nops,
                           const int* shlperm, const double* ptrans, const double* dtrans, const int* ishfirst,
                           const int* ishkind, const double* chartab, const int* nirr, const int* nrow,
                           const int* icplx, const char* labels, int* nsym, int* symcnt, int* symdim, char* symlab,
                           double* coef, int /*labels_len*/, int /*symlab_len*/) {
  using namespace corvin;
  SymmetryAdapter adapter(ispher, nshell, nbf, lmax, nops, shlperm, ptrans, dtrans, ishfirst, ishkind, chartab, nirr,
                          nrow, icplx, coef);
  if (!adapter.withinLimits()) {
    // On a refusal none of the output arrays has been touched.
    reportNoOrthogonalSet(adapter.refusalClass(), 0);
    return;
  }
  // After a failed build nsym and the lists keep their incoming values, while coef has been
  // overwritten and may hold some finished columns in build order.
  if (!adapter.build()) return;
  // This has to run before the reordering, because it reads the column marks in build order and
  // sets the positions that the reordering uses.
  adapter.summarise(nsym, symcnt, symdim, symlab, labels);
  adapter.reorderAndClean();
}
