// Test support: the superposition objective computed term by term as its formulas read (every
// derivative of every centre through the full 3 x 3 and unit-vector products), to compare the
// library's objective with bit for bit.
#pragma once

#include "corvin/pharm.h"

namespace corvin::test {

// Same arguments and outputs as corvin::superRObjective.
void plainSuperRObjective(const int* n, const double* p, double* result, double* grad, double* hess, void* unused1,
                          void* unused2, const int* request, void* unused3, const SuperRProblem* problem);

}  // namespace corvin::test
