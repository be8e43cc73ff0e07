#include "thermo/rrho_reference.h"

#include <cmath>

namespace corvin::test {
namespace {

constexpr double kR = 8.3144126;          // J/(mol K)
constexpr double kB = 1.38066244e-23;     // J/K
constexpr double kH = 6.62617363e-34;     // J s
constexpr double kAmu = 1.6605402e-27;    // kg
constexpr double kC = 29979245800.0;      // cm/s
constexpr double kAtm = 101317.0;         // Pa, the library's atmosphere
constexpr double kJoulePerCal = 4.184;
// The library's molar Planck energy per Hz is h N_A / 4184 with this Avogadro number; R / kB
// differs from it in the seventh digit, so the energies use N_A and the entropies R.
constexpr double kAvogadro = 6.02204531e23;
const double kPi = std::acos(-1.0);

}  // namespace

double referenceGasConstantCal() { return kR / kJoulePerCal; }
double referenceRT(double T) { return kR * T / (1000.0 * kJoulePerCal); }

ReferenceThermo referenceThermo(double mass, const std::array<double, 3>& mom, bool linear, double sigma,
                                const std::vector<double>& freqs, double T, double Patm) {
  const double Rcal = referenceGasConstantCal();
  const double RT = referenceRT(T);
  const double kT = kB * T;
  ReferenceThermo r{};

  // Translation: q/N = (2 pi m kT / h^2)^(3/2) kT / P, S = R (ln(q/N) + 5/2).
  const double lambdaFactor = 2.0 * kPi * mass * kAmu * kT / (kH * kH);
  const double qTrans = std::pow(lambdaFactor, 1.5) * kT / (Patm * kAtm);
  r.translation = {RT, 1.5 * RT, Rcal * (std::log(qTrans) + 2.5), 1.5 * Rcal, 0.0};

  if (!freqs.empty()) {
    auto theta = [&](double I) { return kH * kH / (8.0 * kPi * kPi * I * kAmu * 1e-20 * kB); };
    if (linear) {
      const double q = T / (sigma * theta(mom[2]));
      r.rotation = {0.0, RT, Rcal * (std::log(q) + 1.0), Rcal, 0.0};
    } else {
      const double q = std::sqrt(kPi) / sigma *
                       std::sqrt(T * T * T / (theta(mom[0]) * theta(mom[1]) * theta(mom[2])));
      r.rotation = {0.0, 1.5 * RT, Rcal * (std::log(q) + 1.5), 1.5 * Rcal, 0.0};
    }
  }

  for (double f : freqs) {
    const double quantum = kAvogadro * kH * kC * f / (1000.0 * kJoulePerCal);  // kcal/mol
    const double x = kH * kC * f / kT;
    const double em1 = std::expm1(x);
    ReferenceRow m{};
    m.first = 0.5 * quantum;
    m.energy = quantum / em1;
    m.entropy = Rcal * (x / em1 - std::log(-std::expm1(-x)));
    m.heatCapacity = Rcal * x * x * std::exp(x) / (em1 * em1);
    m.oneMinusExp = -std::expm1(-x);
    r.modes.push_back(m);
    r.vibration.first += m.first;
    r.vibration.energy += m.energy;
    r.vibration.entropy += m.entropy;
    r.vibration.heatCapacity += m.heatCapacity;
  }

  r.H = RT + r.translation.energy + r.rotation.energy + r.vibration.energy + r.vibration.first;
  r.S = r.translation.entropy + r.rotation.entropy + r.vibration.entropy;
  r.Cv = r.translation.heatCapacity + r.rotation.heatCapacity + r.vibration.heatCapacity;
  r.G = r.H - T * r.S / 1000.0;
  return r;
}

}  // namespace corvin::test
