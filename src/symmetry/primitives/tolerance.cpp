/*
 * Compares two doubles under a tolerance that is either passed in or read from a per-thread value
 * starting at zero.
 */
#include "symmetry/primitives/agreement.h"
#include "symmetry/primitives/conventions.h"

namespace corvin {

thread_local double symtol = 0.0;

double& symtolRef() { return symtol; }

int fuzeqt_(const double* a, const double* b, const double* tol) {
  return agrees(*a, *b, *tol) ? kTestTrue : kTestFalse;
}

int fuzeq_(const double* a, const double* b) { return fuzeqt_(a, b, &symtol); }

}  // namespace corvin
