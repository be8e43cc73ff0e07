#include <cmath>

#include "symmetry/conventions.h"

namespace corvin {

thread_local double symtol = 0.0;

double& symtolRef() { return symtol; }

int fuzeqt_(const double* a, const double* b, const double* tol) {
  // Written as "<=" so that a NaN on either side (or in tol) answers false.
  return std::fabs(*a - *b) <= (std::fabs(*a) + 1.0 + std::fabs(*b)) * *tol * 0.5 ? kTestTrue
                                                                                  : kTestFalse;
}

int fuzeq_(const double* a, const double* b) { return fuzeqt_(a, b, &symtol); }

}  // namespace corvin
