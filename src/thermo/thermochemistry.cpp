// thermoc: ideal-gas entropy, enthalpy, free energy and heat capacity of one molecule with the
// table of contributions.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <vector>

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

bool finite(const Contribution& c) { return finite(c.energy) && finite(c.entropy) && finite(c.heatCapacity); }

// Everything thermoc writes besides the mode rows.
struct Model {
  TemperatureTerms t;
  Contribution trans;
  Contribution rot;
  Contribution vib;
  double sumZpe;
  int lowModes;
  Contribution total;  // H, S, Cv
  double freeEnergy;
  bool finite;  // every value written, and every scaled frequency, is finite
};

// Evaluates the model on inputs that passed inputsDefined; fills modeRows (nfreq rows).
Model evaluate(const char* pg, int n, int nfreq, const double* freq, const double* mom, double mass, double fcut,
               double eCap, double sCap, double cvCap, double T, double P, double scale,
               std::vector<ThermoRow>& modeRows) {
  Model m{};
  m.t = temperatureTerms(T);
  m.trans = translation(m.t, mass, P);
  m.rot = nfreq == 0 ? Contribution{0.0, 0.0, 0.0}
                     : rotation(m.t, mom, isLinearGroup(pg), symmetryNumber(pg, symmetryOrder(pg, n)));
  const Caps caps = lowModeCaps(m.t, eCap, sCap, cvCap);
  m.finite = finite(m.trans) && finite(m.rot);
  m.vib = Contribution{0.0, 0.0, 0.0};
  for (int i = 0; i < nfreq; ++i) {
    const ModeResult r = vibrationalMode(m.t, freq[i], fcut, scale, caps);
    if (r.low) ++m.lowModes;
    m.sumZpe += r.zpe;
    m.vib.energy += r.energy;
    m.vib.entropy += r.entropy;
    m.vib.heatCapacity += r.heatCapacity;
    const ThermoRow row{r.zpe, r.energy, r.entropy, r.heatCapacity, r.oneMinusExp};
    const bool scaledFinite = !(freq[i] > fcut) || finite(freq[i] * kSpeedOfLightCm * scale);
    m.finite = m.finite && scaledFinite && finite(row.zpe) && finite(row.energy) && finite(row.entropy) &&
               finite(row.heatCapacity) && finite(row.oneMinusExp);
    modeRows[static_cast<std::size_t>(i)] = row;
  }
  m.total.energy = m.t.RT + m.trans.energy + m.rot.energy + m.vib.energy + m.sumZpe;
  m.total.entropy = m.trans.entropy + m.rot.entropy + m.vib.entropy;
  m.total.heatCapacity = m.trans.heatCapacity + m.rot.heatCapacity + m.vib.heatCapacity;
  m.freeEnergy = m.total.energy - m.t.T * m.total.entropy * 0.001;
  m.finite = m.finite && finite(m.t.RT) && finite(m.sumZpe) && finite(m.vib) && finite(m.total) && finite(m.freeEnergy);
  return m;
}

}  // namespace
}  // namespace corvin::thermo

CORVIN_EXPORT int thermoc(const char* pg, int n, int nfreq, const double* freq, const double* mom, double mass,
                          double fcut, double eCap, double sCap, double cvCap, double T, double P, double scale,
                          double* S, double* H, double* G, double* Cv, int* nLow, ThermoRow* table) {
  using namespace corvin::thermo;
  if (!inputsDefined(pg, nfreq, freq, mom, mass, fcut, eCap, sCap, cvCap, T, P, scale)) return kReturnUndefined;
  // Everything is computed before anything is written: a result that overflows leaves every
  // output untouched.
  std::vector<ThermoRow> modeRows;
  try {
    modeRows.resize(static_cast<std::size_t>(nfreq));
  } catch (const std::exception&) {
    return kReturnUndefined;
  }
  const Model m = evaluate(pg, n, nfreq, freq, mom, mass, fcut, eCap, sCap, cvCap, T, P, scale, modeRows);
  if (!m.finite) return kReturnUndefined;

  if (table != nullptr) std::copy(modeRows.begin(), modeRows.end(), table + 2);
  writeRow(table, 0, m.t.RT, m.trans);
  writeRow(table, 1, 0.0, m.rot);
  const std::size_t modes = static_cast<std::size_t>(nfreq);
  writeRow(table, modes + 2, m.sumZpe, m.vib);
  writeRow(table, modes + 3, 0.0, m.total);
  if (S != nullptr) *S = m.total.entropy;
  if (H != nullptr) *H = m.total.energy;
  if (Cv != nullptr) *Cv = m.total.heatCapacity;
  if (G != nullptr) *G = m.freeEnergy;
  if (nLow != nullptr) *nLow = m.lowModes;
  return kReturnOk;
}
