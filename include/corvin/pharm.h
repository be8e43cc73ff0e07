/* Pharmacophore templates, matching, rigid alignment and superposition. */
#ifndef CORVIN_PHARM_H
#define CORVIN_PHARM_H

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

CORVIN_EXTERN_C_END

#endif
