/* Point-group symmetry: detection, operations, orientation, symmetrisation, character tables. */
#ifndef CORVIN_SYMMETRY_H
#define CORVIN_SYMMETRY_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* Formats the group code in name (three characters and a NUL, e.g. "CNV") in place into its display
   form for principal order n (C3v); returns the third character after formatting. */
int prettygroup_(char* name, int n);

/* The same in the reference style: name of hidden length name_len (0 or 3, else untouched), order *n. */
void prettygroupf_(char* name, const int* n, int name_len);

CORVIN_EXTERN_C_END

#endif
