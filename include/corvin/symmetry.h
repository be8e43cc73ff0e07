/* Point-group symmetry: detection, operations, orientation, symmetrisation, character tables. */
#ifndef CORVIN_SYMMETRY_H
#define CORVIN_SYMMETRY_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

CORVIN_EXTERN_C_END

#endif
