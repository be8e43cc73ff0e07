// thermoc: ideal-gas entropy, enthalpy, free energy and heat capacity of one molecule with the
// table of contributions.
#include <cmath>
#include <cstddef>

#include "corvin/thermo.h"
#include "export.h"
#include "thermo/constants.h"
#include "thermo/contributions.h"
#include "thermo/symmetry_number.h"

namespace corvin::thermo {
namespace {

constexpr int kReturnOk = 0;
constexpr int kReturnUndefined = 1;

bool finite(double v) { return std::isfinite(v); }

// True when every formula is defined for these inputs: no logarithm of zero or of a negative
// number, no infinite or NaN result.
bool inputsDefined(const char* pg, int nfreq, const double* freq, const double* mom, double mass,
                   double fcut, double eCap, double sCap, double cvCap, double T, double P, double scale) {
  // Rejects bad scalars before any array is touched. T may be 0, but P must be positive.
  if (pg == nullptr || nfreq < 0) return false;
  if (!finite(T) || T < 0.0 || !finite(P) || P <= 0.0) return false;
  if (!finite(mass) || mass < 0.0 || !finite(scale)) return false;
  if (!finite(fcut) || !finite(eCap) || !finite(sCap) || !finite(cvCap)) return false;
  // Without modes neither array is read here or in thermoc, so both may be null.
  if (nfreq == 0) return true;
  if (freq == nullptr || mom == nullptr) return false;
  const TemperatureTerms t = temperatureTerms(T);
  for (int i = 0; i < nfreq; ++i) {
    const double f = freq[i];
    if (!finite(f)) return false;
    // Modes at or below the cutoff skip the oscillator checks: a frequency of 0 or -50 passes when
    // fcut is 100.
    if (f <= fcut) continue;
    // A mode treated as an oscillator needs a positive frequency after scaling, and above the
    // temperature threshold an exp(h nu / kT) distinguishable from 1 (its terms divide by e - 1).
    if (scale <= 0.0 || f <= 0.0) return false;
    // The comparison is negated so that a NaN exponential is refused too. A tiny positive exponent
    // such as 1e-20 rounds to exp = 1 and fails here.
    if (T > kTemperatureThreshold && !(std::exp(reducedFrequency(t, f, scale)) > 1.0)) return false;
  }
  for (int k = 0; k < 3; ++k) {
    if (!finite(mom[k])) return false;
  }
  // A linear molecule needs only its third moment positive; the first two may be zero.
  if (isLinearGroup(pg)) return mom[2] > 0.0;
  return mom[0] > 0.0 && mom[1] > 0.0 && mom[2] > 0.0;
}

// Fills four members and leaves the row's fifth as the caller had it; only the mode rows in
// thermoc set that one.
void writeRow(ThermoRow* table, std::size_t row, double zpe, const Contribution& c) {
  if (table == nullptr) return;
  table[row].zpe = zpe;
  table[row].energy = c.energy;
  table[row].entropy = c.entropy;
  table[row].heatCapacity = c.heatCapacity;
}

}  // namespace
}  // namespace corvin::thermo

// Validation precedes every write, so a refused call leaves all outputs untouched. Each output
// pointer may be null; a non-null table needs nfreq + 4 rows.
CORVIN_EXPORT int thermoc(const char* pg, int n, int nfreq, const double* freq, const double* mom, double mass,
                          double fcut, double eCap, double sCap, double cvCap, double T, double P, double scale,
                          double* S, double* H, double* G, double* Cv, int* nLow, ThermoRow* table) {
  using namespace corvin::thermo;
  if (!inputsDefined(pg, nfreq, freq, mom, mass, fcut, eCap, sCap, cvCap, T, P, scale)) return kReturnUndefined;

  const int order = symmetryOrder(pg, n);
  const TemperatureTerms t = temperatureTerms(T);
  const Contribution trans = translation(t, mass, P);
  // No modes means no rotation either, which also keeps a null mom from being read.
  const Contribution rot =
      nfreq == 0 ? Contribution{0.0, 0.0, 0.0} : rotation(t, mom, isLinearGroup(pg), symmetryNumber(pg, order));
  const Caps caps = lowModeCaps(t, eCap, sCap, cvCap);

  double sumZpe = 0.0;
  Contribution vib{0.0, 0.0, 0.0};
  int lowModes = 0;
  for (int i = 0; i < nfreq; ++i) {
    const ModeResult m = vibrationalMode(t, freq[i], fcut, scale, caps);
    if (m.low) ++lowModes;
    sumZpe += m.zpe;
    vib.energy += m.energy;
    vib.entropy += m.entropy;
    vib.heatCapacity += m.heatCapacity;
    // Rows 0 and 1 belong to translation and rotation, so mode i lands in row i + 2. With nfreq =
    // 3 the modes fill rows 2 to 4, their sum row 5 and the totals row 6.
    if (table != nullptr) table[static_cast<std::size_t>(i) + 2] = ThermoRow{m.zpe, m.energy, m.entropy, m.heatCapacity, m.oneMinusExp};
  }

  const double enthalpy = t.RT + trans.energy + rot.energy + vib.energy + sumZpe;
  const double entropy = trans.entropy + rot.entropy + vib.entropy;
  const double heatCapacity = trans.heatCapacity + rot.heatCapacity + vib.heatCapacity;
  // The factor 0.001 brings T times S to the scale of the enthalpy: T = 300 and S = 50 subtract
  // 15.
  const double freeEnergy = enthalpy - t.T * entropy * 0.001;

  // RT goes in the zpe column here, so zpe plus energy over rows 0, 1 and nfreq + 2 adds up to the
  // enthalpy in the last row.
  writeRow(table, 0, t.RT, trans);
  writeRow(table, 1, 0.0, rot);
  const std::size_t modes = static_cast<std::size_t>(nfreq);
  writeRow(table, modes + 2, sumZpe, vib);
  writeRow(table, modes + 3, 0.0, Contribution{enthalpy, entropy, heatCapacity});
  if (S != nullptr) *S = entropy;
  if (H != nullptr) *H = enthalpy;
  if (Cv != nullptr) *Cv = heatCapacity;
  if (G != nullptr) *G = freeEnergy;
  if (nLow != nullptr) *nLow = lowModes;
  return kReturnOk;
}
