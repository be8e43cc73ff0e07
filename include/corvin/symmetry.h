/* Point-group symmetry: detection, operations, orientation, symmetrisation, character tables.
   Reference style: every argument by address; coordinates are 3 x N doubles, one column per atom;
   3 x 3 matrices are nine doubles in column order. */
#ifndef CORVIN_SYMMETRY_H
#define CORVIN_SYMMETRY_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* Moves the unweighted centroid of the *n atoms in xyz to the origin and returns it in cm; types
   is not read. *n <= 0 changes no coordinate and sets cm to zero. */
void center_(const int* n, const int* types, double* xyz, double* cm);

/* Writes into r the matrix that turns column vectors by *angle radians about the unit axis. */
void grotmat_(double* r, const double* angle, const double* axis);

/* Decomposes r into a unit axis, an angle in (-pi, pi] and a scale such that r = scale * M^T, M the
   turn by angle about axis as grotmat_ builds it (r is an operation turning by angle under the
   x' = r^T x rule). A negative scale marks an improper matrix: the turn followed by the reflection
   through the plane perpendicular to the axis (-I gives axis 0, angle 0, scale -1). A scale of 0
   means no decomposition was found (a zero first row among them). r is not changed. */
void rm2vec_(const double* r, double* axis, double* angle, double* scale);

/* Formats the group code in name (three characters and a NUL, e.g. "CNV") in place into its display
   form for principal order n (C3v); returns the third character after formatting. */
int prettygroup_(char* name, int n);

/* The same in the reference style: name of hidden length name_len (0 or 3, else untouched), order *n. */
void prettygroupf_(char* name, const int* n, int name_len);

CORVIN_EXTERN_C_END

#endif
