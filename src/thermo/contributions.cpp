/*
 * Computes the translational, rotational and vibrational terms of energy, entropy and heat
 * capacity for an ideal gas. temperatureTerms comes first, since the other functions take kT, RT
 * and h/kT from its result; lowModeCaps then turns the user's limits into the Caps that
 * vibrationalMode applies mode by mode. No state is kept between calls.
 */
#include "thermo/contributions.h"

#include <algorithm>
#include <cmath>

#include "thermo/constants.h"

namespace corvin::thermo {

double reducedFrequency(const TemperatureTerms& t, double f, double scale) {
  return f * kSpeedOfLightCm * scale * t.planckOverKT;
}

TemperatureTerms temperatureTerms(double T) {
  if (T > kTemperatureThreshold) {
    const double kT = kBoltzmann * T;
    return {T, kT, kGasConstantJ * T * kKcalPerJ, kPlanck / kT};
  }
  // With T and kT at 0 the logarithms in translation and rotation go to minus infinity, and their
  // lower bounds then supply the entropy.
  return {0.0, 0.0, 0.0, kColdPlanckOverKT};
}

Contribution translation(const TemperatureTerms& t, double mass, double P) {
  // 2 pi m kT / h^2 per square metre; to the power 1.5 times kT/P it is the partition function of
  // one molecule in its molar volume.
  const double q = mass * kAmuKg * kInversePlanck * kTwoPi * kBoltzmannOverPlanck * t.T;
  double entropyJ = kGasConstantJ * (std::log(std::pow(q, 1.5) * t.kT / (kPascalPerAtm * P)) + 2.5);
  entropyJ = std::max(entropyJ, kTranslationalEntropyFloorJ);
  // The factor 1000 turns kcal into cal, the unit of entropy.
  return {1.5 * t.RT, entropyJ * 1000.0 * kKcalPerJ, kTranslationalHeatCapacity};
}

Contribution rotation(const TemperatureTerms& t, const double* mom, bool linear, double symmetryNumber) {
  // x_k = T / theta_k, theta_k = h^2 / (8 pi^2 I_k kB) the rotational temperature of moment k.
  const double perMoment = t.T * kEightPiSquaredKOverH * kAmuOverPlanck * kSquareMetresPerSquareAngstrom;
  const double x1 = perMoment * mom[0];
  const double x2 = perMoment * mom[1];
  const double x3 = perMoment * mom[2];
  double u;
  if (linear) {
    u = std::log(x3 / symmetryNumber) + 1.0;
  } else {
    u = std::log(std::sqrt(x1 * kPi * x2 * x3) / symmetryNumber) + 1.5;
  }
  // The bound of 1 keeps the rotational entropy from falling below R.
  const double entropy = std::max(u, 1.0) * kGasConstantPerKmol * kKcalPerJ;
  if (linear) return {t.RT, entropy, kGasConstantCal};
  return {1.5 * t.RT, entropy, 1.5 * kGasConstantCal};
}

Caps lowModeCaps(const TemperatureTerms& t, double eCap, double sCap, double cvCap) {
  if (eCap != 0.0 && sCap == 0.0 && cvCap == 0.0) {
    sCap = 2.0 * eCap;
    cvCap = 2.0 * eCap;
  }
  return {eCap * t.RT, sCap * kGasConstantCal, cvCap * kGasConstantCal};
}

ModeResult vibrationalMode(const TemperatureTerms& t, double f, double fcut, double scale, const Caps& caps) {
  const bool warm = t.T > kTemperatureThreshold;
  ModeResult m{};
  if (f > fcut) {
    const double nu = f * kSpeedOfLightCm * scale;
    // Set outside the warm test because the zero-point energy does not depend on temperature.
    m.zpe = nu * kZeroPointPerHz;
    if (warm) {
      const double x = reducedFrequency(t, f, scale);
      const double e = std::exp(x);
      m.energy = nu * kQuantumPerHz / (e - 1.0);
      m.entropy = x > kExpLimit ? 0.0 : kGasConstantCal * (x / (e - 1.0) - std::log(1.0 - 1.0 / e));
      // Both branches are the same formula, the second with numerator and denominator divided by
      // e. From kExpLimit on, the heat capacity keeps its initial 0.
      if (e < kExpSwitch) {
        m.heatCapacity = kGasConstantCal * x * x * e / ((e - 1.0) * (e - 1.0));
      } else if (e < kExpLimit) {
        m.heatCapacity = kGasConstantCal * x * x / ((e - 1.0) * (1.0 - 1.0 / e));
      }
      m.oneMinusExp = e <= 1.0 ? 0.0 : 1.0 - 1.0 / e;
    }
    // A cap of zero means no limit, and each quantity is capped on its own.
    if (caps.energy > 0.0 && m.energy > caps.energy) {
      m.energy = caps.energy;
      m.low = true;
    }
    if (caps.entropy > 0.0 && m.entropy > caps.entropy) {
      m.entropy = caps.entropy;
      m.low = true;
    }
    if (caps.heatCapacity > 0.0 && m.heatCapacity > caps.heatCapacity) {
      m.heatCapacity = caps.heatCapacity;
      m.low = true;
    }
    return m;
  }
  // At or below the cut-off the caps replace the oscillator values, and zpe stays 0.
  m.low = true;
  m.energy = std::max(caps.energy, 0.0);
  m.entropy = std::max(caps.entropy, 0.0);
  m.heatCapacity = std::max(caps.heatCapacity, 0.0);
  if (f <= 0.0) {
    m.oneMinusExp = 0.0;
  } else if (!warm) {
    m.oneMinusExp = 1.0;
  } else {
    const double e = std::exp(reducedFrequency(t, f, scale));
    m.oneMinusExp = e <= 1.0 ? 0.0 : 1.0 - 1.0 / e;
  }
  return m;
}

}  // namespace corvin::thermo
