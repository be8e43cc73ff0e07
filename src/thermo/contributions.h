// The separate contributions of the rigid-rotor harmonic-oscillator model. Energies in kcal/mol,
// entropies and heat capacities in cal/(mol K).
#pragma once

namespace corvin::thermo {

// Temperature terms: below the threshold T, kT and RT are 0 and h/kT takes its stand-in value.
struct TemperatureTerms {
  double T;
  double kT;
  double RT;
  double planckOverKT;
};
TemperatureTerms temperatureTerms(double T);

struct Contribution {
  double energy;
  double entropy;
  double heatCapacity;
};

// Translation of an ideal gas of molecules of the given mass (amu) at pressure P (atm).
Contribution translation(const TemperatureTerms& t, double mass, double P);

// Rigid rotation with the three principal moments (amu A^2); a linear molecule uses the third.
Contribution rotation(const TemperatureTerms& t, const double* mom, bool linear, double symmetryNumber);

// Limits applied to the low modes: ECap in kcal/mol, SCap and CvCap in cal/(mol K).
struct Caps {
  double energy;
  double entropy;
  double heatCapacity;
};
Caps lowModeCaps(const TemperatureTerms& t, double eCap, double sCap, double cvCap);

struct ModeResult {
  double zpe;
  double energy;
  double entropy;
  double heatCapacity;
  double oneMinusExp;
  bool low;  // at or below the cut-off, or limited by a cap
};

// h nu / kT of the raw frequency f (cm-1) scaled by scale.
double reducedFrequency(const TemperatureTerms& t, double f, double scale);

// One vibrational mode of raw frequency f (cm-1): a harmonic oscillator of frequency f * scale above
// the cut-off fcut, the caps at or below it.
ModeResult vibrationalMode(const TemperatureTerms& t, double f, double fcut, double scale, const Caps& caps);

}  // namespace corvin::thermo
