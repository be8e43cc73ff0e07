// mmnumdof_ takes the principal order from the caller: any int must be usable, including orders
// whose multiples leave the int range (the sanitizer build aborts on such an overflow).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "corvin/symmetry.h"

namespace {

TEST(CallerOrder, HugeOrdersClassifyLikeAnyOrderTheSiteDoesNotMatch) {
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

}  // namespace
