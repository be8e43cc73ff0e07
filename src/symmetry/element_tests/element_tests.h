// Family map, symmetry/element_tests: the four element tests (tstcn_, tstinv_, tstsn_, tstsig_), on
// the search's checker (symmetry/partners).
//
// Tests whether a candidate symmetry element carries every atom onto an atom of the same type,
// comparing coordinates with fuzeq_ under the current symtol. Reference style: xyz is 3 x n,
// types int(n); an axis or plane normal is a unit double(3). Each answers 1 (yes) or 0 (no); a
// molecule with n <= 0 passes. Partners need not be distinct, and the coordinates are not changed.
#pragma once

#include "symmetry/partners/partner_checker.h"

namespace corvin {

// The four tests on a given checker under tolerance tol, true when the element holds.
bool axisHolds(PartnerChecker& checker, int order, const double* axis, int n, const int* types, const double* xyz,
               double tol);
bool inversionHolds(PartnerChecker& checker, int n, const int* types, const double* xyz, double tol);
bool improperAxisHolds(PartnerChecker& checker, int half, const double* axis, int n, const int* types,
                       const double* xyz, double tol);
bool mirrorHolds(PartnerChecker& checker, const double* normal, int n, const int* types, const double* xyz,
                 double tol);

// The four tests in their plain forms, under the current symtol, on the checker of the search running
// on this thread (partner_checker.h) or one of their own outside any search. No export reaches them:
// the group search asks the forms above.

// Rotation by 2 pi / order about the axis through the origin.
int tstcn_(const int* order, const double* axis, const int* n, const int* types, const double* xyz);

// Inversion through the origin.
int tstinv_(const int* n, const int* types, const double* xyz);

// Improper rotation S(2 half): turn by pi / half about the axis, then reflect in the plane through
// the origin perpendicular to it (half 1 is the inversion, 2 an S4, 3 an S6).
int tstsn_(const int* half, const double* axis, const int* n, const int* types, const double* xyz);

// Reflection in the plane through the origin with the given normal.
int tstsig_(const double* normal, const int* n, const int* types, const double* xyz);

}  // namespace corvin
