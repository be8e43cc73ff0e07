// Physical constants and thresholds of the thermochemistry, exactly as the results depend on them.
// Several are products of the others rounded once; they are kept as stored rather than recomputed.
#pragma once

namespace corvin::thermo {

inline constexpr double kPascalPerAtm = 101317.0;
inline constexpr double kGasConstantJ = 8.3144126;                    // J/(mol K)
inline constexpr double kKcalPerJ = 0.0002390057361376673;            // 1/4184
inline constexpr double kBoltzmann = 1.38066244e-23;                  // J/K
inline constexpr double kPlanck = 6.62617363e-34;                     // J s
inline constexpr double kInversePlanck = 1.5091666108363057e+33;      // 1/h
inline constexpr double kBoltzmannOverPlanck = 20836496552.837845;    // kB/h
inline constexpr double kAmuKg = 1.6605402e-27;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTranslationalEntropyFloorJ = 20.7860315;     // 2.5 R, J/(mol K)
inline constexpr double kTranslationalHeatCapacity = 2.9807884560229447;  // 1.5 R, cal/(mol K)
inline constexpr double kGasConstantCal = 1.9871923040152966;         // cal/(mol K)
inline constexpr double kGasConstantPerKmol = 8314.412600000001;      // 1000 R, J/(kmol K)
inline constexpr double kEightPiSquaredKOverH = 1645183824649.373;    // 8 pi^2 kB/h
inline constexpr double kAmuOverPlanck = 2506031.8257914414;
inline constexpr double kSquareMetresPerSquareAngstrom = 1e-20;
inline constexpr double kSpeedOfLightCm = 29979245800.0;              // cm/s
inline constexpr double kZeroPointPerHz = 4.768537025787186e-14;      // 0.5 h N_A / 4184
inline constexpr double kQuantumPerHz = 9.537074051574372e-14;        // h N_A / 4184

// At or below this temperature the thermal terms vanish and h/kT takes the stand-in value.
inline constexpr double kTemperatureThreshold = 0.1;
inline constexpr double kColdPlanckOverKT = 1e+46;
// exp(x) thresholds of the vibrational heat capacity, and x threshold of its entropy.
inline constexpr double kExpSwitch = 1e+32;
inline constexpr double kExpLimit = 1e+64;

}  // namespace corvin::thermo
