/* Ideal-gas thermochemistry. */
#ifndef CORVIN_THERMO_H
#define CORVIN_THERMO_H

#include <stddef.h>

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* One row of the contribution table of thermoc: five doubles, 40 bytes. */
typedef struct ThermoRow {
  double zpe;          /* zero-point energy, kcal/mol (RT, the PV term, in the translation row) */
  double energy;       /* thermal energy E, kcal/mol */
  double entropy;      /* entropy S, cal/(mol K) */
  double heatCapacity; /* heat capacity Cv, cal/(mol K) */
  double oneMinusExp;  /* 1 - exp(-h nu / kT) of a vibrational mode; written only in the mode rows */
} ThermoRow;

CORVIN_STATIC_ASSERT(sizeof(ThermoRow) == 40, "ThermoRow is 40 bytes");
CORVIN_STATIC_ASSERT(offsetof(ThermoRow, zpe) == 0, "ThermoRow.zpe at 0");
CORVIN_STATIC_ASSERT(offsetof(ThermoRow, energy) == 8, "ThermoRow.energy at 8");
CORVIN_STATIC_ASSERT(offsetof(ThermoRow, entropy) == 16, "ThermoRow.entropy at 16");
CORVIN_STATIC_ASSERT(offsetof(ThermoRow, heatCapacity) == 24, "ThermoRow.heatCapacity at 24");
CORVIN_STATIC_ASSERT(offsetof(ThermoRow, oneMinusExp) == 32, "ThermoRow.oneMinusExp at 32");

/* Ideal-gas rigid-rotor harmonic-oscillator thermochemistry of one molecule at temperature T (K) and
   pressure P (atm, 101317 Pa in this library): point group pg ("C3v", "Td", "Dih" or a code such as "CNV") with principal order n
   (0 reads it from the name), nfreq frequencies freq (cm-1, scaled by scale above the cut-off fcut),
   principal moments mom[3] (amu A^2; the third is the one of a linear molecule), mass (amu), low-mode caps
   eCap (units of RT), sCap and cvCap (units of R). The rotational symmetry number is the textbook one for
   every name the symmetry routines hand out, with their n or n = 0: n for C (2n for D), k/2 for a display
   name Sk and n for the code "S2N", 12, 24 and 60 for the T, O and I families whatever n, 1 for Cs, Ci,
   C1, Civ, 2 for Dih. Writes S and Cv (cal/(mol K); Cv at constant volume, Cp = Cv + R), H and G
   (kcal/mol: corrections to add to the electronic energy, the zero-point energy and RT included), the
   count of capped or cut-off modes nLow and nfreq + 4 table rows (translation, rotation, one per mode,
   vibrational sums, totals); every output may be NULL. Returns 0, or 1 for input the formulas do not
   define or whose results would not be finite (a scaled frequency, a zero-point energy, any value
   written), and without memory for nfreq rows of scratch; then nothing is written. */
int thermoc(const char* pg, int n, int nfreq, const double* freq, const double* mom, double mass,
            double fcut, double eCap, double sCap, double cvCap, double T, double P, double scale,
            double* S, double* H, double* G, double* Cv, int* nLow, ThermoRow* table);

CORVIN_EXTERN_C_END

#endif
