// Test support: the four element tests as their definitions read, each image compared with every
// atom through fuzeq_ under the current symtol. No index, no cache: the answers the library's
// element tests must give.
#pragma once

namespace corvin::test {

int tstcnByScan(int order, const double* axis, int n, const int* types, const double* xyz);
int tstinvByScan(int n, const int* types, const double* xyz);
int tstsnByScan(int half, const double* axis, int n, const int* types, const double* xyz);
int tstsigByScan(const double* normal, int n, const int* types, const double* xyz);

}  // namespace corvin::test
