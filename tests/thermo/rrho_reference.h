// An independent textbook evaluation of the ideal-gas rigid-rotor harmonic-oscillator model, used
// to check the library from outside: Sackur-Tetrode translation, rotational temperatures
// theta = h^2 / (8 pi^2 I kB), harmonic modes through expm1. Only the fundamental constants are
// shared with the library.
#pragma once

#include <array>
#include <vector>

namespace corvin::test {

struct ReferenceRow {
  double first;  // ZPE of a mode, RT for translation, 0 for rotation and the totals
  double energy;
  double entropy;
  double heatCapacity;
  double oneMinusExp;  // modes only
};

struct ReferenceThermo {
  ReferenceRow translation;
  ReferenceRow rotation;
  std::vector<ReferenceRow> modes;
  ReferenceRow vibration;
  double H, S, G, Cv;
};

// sigma is the rotational symmetry number; frequencies are harmonic wavenumbers in cm-1 (already
// scaled), all treated as oscillators. nfreq 0 means an atom (no rotation).
ReferenceThermo referenceThermo(double mass, const std::array<double, 3>& mom, bool linear, double sigma,
                                const std::vector<double>& freqs, double T, double Patm);

// R in cal/(mol K) and RT in kcal/mol, for the tests' own expectations.
double referenceGasConstantCal();
double referenceRT(double T);

}  // namespace corvin::test
