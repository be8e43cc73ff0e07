// Orders and atom types come from the caller as plain ints: any int must be usable, including values
// whose multiples or squares leave the int range (the sanitizer build aborts on such an overflow).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "support/capture.h"
#include "support/molecules.h"

namespace {

TEST(ExtremeOrders, HugeOrdersClassifyLikeAnyOrderTheSiteDoesNotMatch) {
  // One atom fixed by three operations: a site of order 3 under "CNV", an axis site for every order
  // n with 4n != 3, which leaves 3*0 + 2*0 + 1 - 1 = 0 internal degrees of freedom.
  const int natoms = 1, nops = 3;
  std::vector<int> atmperm(48, 0);
  for (int k = 0; k < nops; ++k) atmperm[k] = 1;
  for (int n : {3, 0x40000000, INT_MAX, INT_MIN, -0x40000001}) {
    int ndof = -7, nuniq = -7, iuniq = -7, iwork = 0, ierr = -7;
    mmnumdof_(&natoms, &nops, "CNV", &n, &ndof, &nuniq, &iuniq, atmperm.data(), &iwork, &ierr, 3);
    EXPECT_EQ(ierr, 0) << n;
    EXPECT_EQ(nuniq, 1) << n;
    EXPECT_EQ(ndof, 0) << n;
  }
}

// Types only label interchangeable atoms and weight the second-moment tensor, whose axes equal atoms
// share: relabelling every type t as INT_MAX - t names the same group.
TEST(ExtremeTypes, HugeTypesNameTheSameGroup) {
  for (const corvin::test::Molecule& m : corvin::test::allMolecules()) {
    const int natoms = m.atoms();
    std::vector<int> huge;
    for (int t : m.types) huge.push_back(INT_MAX - t);
    const double tol = 1e-4;
    const int on = 1, off = 0;
    auto search = [&](const std::vector<int>& types, int& norder) {
      std::vector<double> work(3 * m.types.size()), symops(9 * 48), R(9);
      std::vector<int> atmperm(48 * m.types.size());
      char grp[4] = "   ";
      int nops = 0, status = 0;
      symtryq_(&natoms, types.data(), m.coords(), grp, &norder, work.data(), R.data(), &nops, atmperm.data(),
               symops.data(), &tol, &on, &off, &status, 3);
      return std::string(grp, 3);
    };
    int order = 0, hugeOrder = 0;
    const std::string grp = search(m.types, order);
    EXPECT_EQ(search(huge, hugeOrder), grp) << m.name;
    EXPECT_EQ(hugeOrder, order) << m.name;
  }
}

}  // namespace

// Atom counts whose 3 natoms leaves the int range are refused before anything is read or written:
// mmnumdof_ with its error 17, symsearch_ with 0. The arrays passed are far too small for the
// count, so any use of them would show under the sanitizer.
TEST(ExtremeAtomCounts, CountsBeyondTheIntRangeAreRefused) {
  for (int natoms : {INT_MAX / 3 + 1, INT_MAX}) {
    SCOPED_TRACE(natoms);
    const int nops = 1, n = 1;
    int ndof = -7, nuniq = -7, iuniq = -7, iwork = -7, ierr = -7, atmperm = 1;
    corvin::test::CaptureOutput out;
    mmnumdof_(&natoms, &nops, "CNV", &n, &ndof, &nuniq, &iuniq, &atmperm, &iwork, &ierr, 3);
    EXPECT_EQ(out.lines(),
              std::vector<std::string>{"***ERROR***  Invalid operation count or permutation entry in NumDOF"});
    EXPECT_EQ(ierr, 17);
    EXPECT_EQ(ndof, -7);
    EXPECT_EQ(iuniq, -7);

    const int types = 6;
    const double xyz[3] = {0, 0, 0};
    double xyzA[3] = {-7, -7, -7}, rms = -7, dev = -7;
    char grp[4] = "???", grpA[4] = "???";
    int nopsOut = -7, nuniqA = -7, ndofA = -7, nopsA = -7;
    EXPECT_EQ(symsearch_(natoms, &types, xyz, grp, &nopsOut, &nuniq, &ndof, xyzA, grpA, &nopsA, &nuniqA, &ndofA, &rms,
                         &dev),
              0);
    EXPECT_STREQ(grp, "???");
    EXPECT_EQ(ndof, -7);
    EXPECT_EQ(nopsOut, -7);
  }
}
