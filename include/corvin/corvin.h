/* Every public header of the library. */
#ifndef CORVIN_CORVIN_H
#define CORVIN_CORVIN_H

#include "corvin/output.h"
#include "corvin/symmetry.h"
#include "corvin/thermo.h"
#include "corvin/pharm.h"

#endif
