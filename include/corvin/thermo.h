/* Ideal-gas thermochemistry. */
#ifndef CORVIN_THERMO_H
#define CORVIN_THERMO_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

CORVIN_EXTERN_C_END

#endif
