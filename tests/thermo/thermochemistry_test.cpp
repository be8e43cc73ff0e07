/*
 * Calls thermoc on a few textbook molecules and on altered copies of their input, and compares
 * what it returns with a separately coded rigid-rotor harmonic-oscillator model. A test takes an
 * Input, usually from molecules(), changes some fields and passes it to run(), which fills an
 * Output with sentinels before the call. The expect helpers then compare that Output with the
 * result of referenceFor(). The reference model has no cut-off, caps or low-temperature floors, so
 * tests of those rules build the expected rows by hand from its terms. Tests share no mutable
 * state, because molecules() builds a new list on each call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "corvin/thermo.h"
#include "thermo/rrho_reference.h"

namespace corvin::test {
namespace {

// Marks output that thermoc has not written. Tests compare it with exact equality, which works
// because the value is only copied and never computed with.
constexpr double kSentinel = -12345.678;
constexpr double kOneBarInAtm = 100000.0 / 101317.0;  // the library's atmosphere is 101317 Pa
constexpr double kJoulePerCal = 4.184;

// Arguments of one thermoc call, with defaults that switch the optional treatment off: cut-off and
// caps at 0 leave every positive mode a plain oscillator. Frequencies and fcut are in cm-1, mass
// in amu, moments in amu A^2 and P in atmospheres. The caps are multiples, of RT for eCap and of R
// for sCap and cvCap.
struct Input {
  std::string pg = "C1";
  int n = 1;
  std::vector<double> freq;
  std::array<double, 3> mom{1.0, 1.0, 1.0};
  double mass = 1.0;
  double fcut = 0.0, eCap = 0.0, sCap = 0.0, cvCap = 0.0;
  double T = 298.15, P = 1.0, scale = 1.0;
};

// Starts with values thermoc does not return in these tests, so a field left alone can be told
// from one set to 0. The -99 does for the integers what kSentinel does for the doubles.
struct Output {
  int rc = -99;
  double S = kSentinel, H = kSentinel, G = kSentinel, Cv = kSentinel;
  int nLow = -99;
  std::vector<ThermoRow> table;
};

// The table needs nfreq + 4 rows: translation, rotation, one per mode, the vibrational sum and the
// totals. Water with 3 modes gets 7 rows, its modes in rows 2 to 4. The mode count comes from the
// vector and no pointer is null for a molecule with modes, so tests of a negative count or null
// arguments call thermoc directly.
Output run(const Input& in) {
  Output out;
  out.table.assign(in.freq.size() + 4, ThermoRow{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel});
  out.rc = thermoc(in.pg.c_str(), in.n, static_cast<int>(in.freq.size()), in.freq.data(), in.mom.data(),
                   in.mass, in.fcut, in.eCap, in.sCap, in.cvCap, in.T, in.P, in.scale, &out.S, &out.H, &out.G,
                   &out.Cv, &out.nLow, out.table.data());
  return out;
}

// Relative agreement with the independent model; the two differ only by rounding.
void expectClose(double actual, double expected, const std::string& what) {
  // The absolute 1e-12 keeps the tolerance above zero when the expected value is 0, as in column 0
  // of the rotation row. It also covers vibrational terms at 50 K, which are far smaller than
  // 1e-12.
  EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected) + 1e-12) << what;
}

// For rows that are not modes, ref.oneMinusExp is ignored and the fifth cell must still hold the
// sentinel. The table therefore has to be filled with kSentinel before the call, as run() does.
void expectRow(const ThermoRow& row, const ReferenceRow& ref, bool modeRow, const std::string& what) {
  expectClose(row.zpe, ref.first, what + " column 0");
  expectClose(row.energy, ref.energy, what + " E");
  expectClose(row.entropy, ref.entropy, what + " S");
  expectClose(row.heatCapacity, ref.heatCapacity, what + " Cv");
  if (modeRow) {
    expectClose(row.oneMinusExp, ref.oneMinusExp, what + " 1-exp(-x)");
  } else {
    EXPECT_EQ(row.oneMinusExp, kSentinel) << what << ": fifth column must stay unwritten";
  }
}

// Checks every output and every table cell against the reference.
void expectMatchesReference(const Output& out, const ReferenceThermo& ref, const std::string& name) {
  // A failed ASSERT leaves only this helper, not the calling test. It has to come first all the
  // same, since the rows mean nothing after a refusal, and the size check below guards the
  // indexing.
  ASSERT_EQ(out.rc, 0) << name;
  const std::size_t nfreq = ref.modes.size();
  ASSERT_EQ(out.table.size(), nfreq + 4);
  expectRow(out.table[0], ref.translation, false, name + " translation");
  expectRow(out.table[1], ref.rotation, false, name + " rotation");
  for (std::size_t i = 0; i < nfreq; ++i) {
    expectRow(out.table[i + 2], ref.modes[i], true, name + " mode " + std::to_string(i));
  }
  expectRow(out.table[nfreq + 2], ref.vibration, false, name + " vibration");
  // The totals row holds H, not the bare thermal energy, in its energy column, and 0 in column 0
  // although H includes the zero-point energy.
  expectRow(out.table[nfreq + 3], ReferenceRow{0.0, ref.H, ref.S, ref.Cv, 0.0}, false, name + " totals");
  expectClose(out.S, ref.S, name + " S");
  expectClose(out.H, ref.H, name + " H");
  expectClose(out.G, ref.G, name + " G");
  expectClose(out.Cv, ref.Cv, name + " Cv");
}

// Moment of inertia about the perpendicular axis of atoms on a line (amu, positions in A).
double linearMoment(const std::vector<double>& masses, const std::vector<double>& z) {
  double m = 0, mz = 0;
  for (std::size_t i = 0; i < masses.size(); ++i) {
    m += masses[i];
    mz += masses[i] * z[i];
  }
  double I = 0;
  for (std::size_t i = 0; i < masses.size(); ++i) I += masses[i] * std::pow(z[i] - mz / m, 2);
  return I;
}

constexpr double kH1 = 1.00782503, kC12 = 12.0, kN14 = 14.00307401, kO16 = 15.99491462;

struct Molecule {
  const char* name;
  Input input;
  // Used by the reference only. thermoc has to recognise a linear molecule from the group name.
  bool linear;
  double sigma;           // rotational symmetry number from the point group
  double tabulatedS;      // standard entropy at 298.15 K and 1 bar, J/(mol K)
  double tabulatedCp;     // heat capacity at constant pressure there, J/(mol K); 0 when not checked
};

// Leaves temperature, pressure, scale, cut-off and caps at the Input defaults, so a test states
// only the conditions it changes.
Input molecule(const char* pg, int n, double mass, std::array<double, 3> mom, std::vector<double> freq) {
  Input in;
  in.pg = pg;
  in.n = n;
  in.mass = mass;
  in.mom = mom;
  in.freq = std::move(freq);
  return in;
}

// Fundamentals (cm-1) and equilibrium geometries of the textbook molecules; tabulated values from
// the JANAF/CODATA ideal-gas tables.
std::vector<Molecule> molecules() {
  // Tests pick entries by position: 0 is water, 1 methane, 2 carbon dioxide. Add new molecules at
  // the end. The factor 8/3 is four hydrogens times the mean 2/3 r^2 of their squared distance
  // from an axis, and the carbon at the centre adds nothing.
  const double ch4Moment = 8.0 / 3.0 * kH1 * 1.087 * 1.087;  // r(CH) 1.087 A, spherical top
  const double co2Moment = 2.0 * kO16 * 1.1600 * 1.1600;      // r(CO) 1.1600 A
  const double hcnMoment = linearMoment({kH1, kC12, kN14}, {0.0, 1.0655, 1.0655 + 1.1532});
  return {
      {"water", molecule("C2v", 2, 18.010565, {0.61446, 1.15491, 1.76937}, {1594.59, 3656.65, 3755.79}), false,
       2, 188.835, 33.590},
      {"methane",
       molecule("Td", 3, kC12 + 4 * kH1, {ch4Moment, ch4Moment, ch4Moment},
                {2917, 1534, 1534, 3019, 3019, 3019, 1306, 1306, 1306}),
       false, 12, 186.251, 35.695},
      {"carbon dioxide",
       molecule("Dih", 1, kC12 + 2 * kO16, {0.0, co2Moment, co2Moment}, {667.4, 667.4, 1333.0, 2349.2}), true, 2,
       213.785, 37.135},
      {"hydrogen cyanide", molecule("Civ", 1, kH1 + kC12 + kN14, {0.0, hcnMoment, hcnMoment}, {3311, 712, 712, 2097}),
       true, 1, 201.828, 0.0},
  };
}

// Takes only the shape and symmetry number from m and everything else from in, so callers may
// change in freely. Frequencies are scaled here because referenceThermo expects them scaled. fcut
// and the caps are ignored, so the result fits thermoc directly only where neither takes effect.
ReferenceThermo referenceFor(const Molecule& m, const Input& in) {
  std::vector<double> scaled;
  for (double f : in.freq) scaled.push_back(f * in.scale);
  return referenceThermo(in.mass, in.mom, m.linear, m.sigma, scaled, in.T, in.P);
}

TEST(Thermochemistry, EveryCellMatchesAnIndependentRigidRotorHarmonicModel) {
  for (const Molecule& m : molecules()) {
    for (double T : {298.15, 1000.0, 50.0}) {
      Input in = m.input;
      in.T = T;
      const Output out = run(in);
      expectMatchesReference(out, referenceFor(m, in), std::string(m.name) + " T=" + std::to_string(T));
      EXPECT_EQ(out.nLow, 0);
    }
  }
}

TEST(Thermochemistry, EntropyAndHeatCapacityAgreeWithTabulatedIdealGasValues) {
  // Cp of an ideal gas is Cv + R, hence the R added below. The tolerance of 0.1 cal/(mol K) is
  // wide because measured gases differ slightly from the rigid harmonic model. Water's 188.835
  // J/(mol K), for example, becomes 45.13 cal/(mol K).
  const double R = referenceGasConstantCal();
  for (const Molecule& m : molecules()) {
    Input in = m.input;
    in.P = kOneBarInAtm;
    const Output out = run(in);
    ASSERT_EQ(out.rc, 0);
    EXPECT_NEAR(out.S, m.tabulatedS / kJoulePerCal, 0.1) << m.name;
    if (m.tabulatedCp > 0) {
      EXPECT_NEAR(out.Cv + R, m.tabulatedCp / kJoulePerCal, 0.1) << m.name;
    }
  }
  // 1 atm lies R ln(1.01317) below 1 bar.
  const Output atm = run(molecules()[0].input);
  Input bar = molecules()[0].input;
  bar.P = kOneBarInAtm;
  // Pressure enters the entropy only as -R ln P, so all other terms cancel in the difference,
  // which is about 0.026 cal/(mol K).
  EXPECT_NEAR(run(bar).S - atm.S, R * std::log(1.01317), 1e-9);
}

TEST(Thermochemistry, AnAtomHasOnlyTranslation) {
  Input in;
  in.pg = "Kh";
  in.mass = 39.9623831;  // argon-40
  in.P = kOneBarInAtm;
  // Calls thermoc directly in order to pass null frequencies and moments, which are accepted when
  // the mode count is 0. The four rows are translation, rotation, the vibrational sum and the
  // totals.
  Output out;
  out.table.assign(4, ThermoRow{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel});
  out.rc = thermoc(in.pg.c_str(), 1, 0, nullptr, nullptr, in.mass, 0, 0, 0, 0, in.T, in.P, 1.0, &out.S, &out.H,
                   &out.G, &out.Cv, &out.nLow, out.table.data());
  expectMatchesReference(out, referenceThermo(in.mass, {0, 0, 0}, false, 1, {}, in.T, in.P), "argon");
  EXPECT_NEAR(out.S, 154.846 / kJoulePerCal, 0.01);  // Sackur-Tetrode is exact for argon
  EXPECT_EQ(out.nLow, 0);
  for (double v : {out.table[1].zpe, out.table[1].energy, out.table[1].entropy, out.table[1].heatCapacity}) {
    EXPECT_EQ(v, 0.0);
  }
  expectClose(out.H, 2.5 * referenceRT(in.T), "H = 5/2 RT");
}

struct SymmetryCase {
  const char* pg;
  int n;
  double sigma;
};

TEST(Thermochemistry, RotationalSymmetryNumberComesFromGroupAndOrder) {
  // Symmetry numbers are the orders of the rotational subgroups; with n = 0 the order is read from
  // the name's digits, the T, O and I families count 12, 24 and 60 whatever n says, and a display
  // name Sk has the rotations of C(k/2).
  const SymmetryCase cases[] = {
      {"C2v", 2, 2},  {"CNV", 2, 2},  {"C2v", 0, 2},  {"C3v", 0, 3},  {"C3v", 3, 3},  {"C3v", -2, 3},
      {"C12", 0, 12}, {"C0v", 0, 1},  {"Td", 3, 12},  {"TD ", 3, 12}, {"td", 3, 12},  {"Td", 0, 12},
      {"Th", 3, 12},  {"D6h", 6, 12}, {"DNH", 6, 12}, {"D6h", 0, 12}, {"D2d", 2, 4},  {"D3d", 3, 6},
      {"D3", 3, 6},   {"S4", 2, 2},   {"S6", 3, 3},   {"S2N", 3, 3},  {"S6", 0, 3},   {"O", 4, 24},
      {"Oh", 4, 24},  {"Ih", 5, 60},  {"IH ", 5, 60}, {"Cs", 1, 1},   {"Ci", 1, 1},   {"C1", 0, 1},
      {"", 0, 1},     {"Kh", 1, 1},
  };
  // Water's moments serve for every group, however unphysical, because the symmetry number enters
  // the rotation row only as -R ln sigma. Going from 2 to 12 lowers the entropy by R ln 6, about
  // 3.56 cal/(mol K), far beyond the tolerance. The case with n = -2 shows that a negative order
  // also falls back to the digits in the name.
  const Molecule water = molecules()[0];
  for (const SymmetryCase& c : cases) {
    Input in = water.input;
    in.pg = c.pg;
    in.n = c.n;
    Molecule m = water;
    m.sigma = c.sigma;
    const Output out = run(in);
    ASSERT_EQ(out.rc, 0) << c.pg;
    expectRow(out.table[1], referenceFor(m, in).rotation, false, std::string("'") + c.pg + "' n=" + std::to_string(c.n));
  }
}

TEST(Thermochemistry, LinearGroupsAreRecognisedInAnyCase) {
  // The order is ignored for these names: CIV with n = 4 still counts 1 and dih with n = 0 still
  // counts 2. The whole output is compared, since a linear rotor has energy RT and heat capacity R
  // instead of 3/2 of each, which carries into H, G and Cv.
  const SymmetryCase cases[] = {{"Dih", 1, 2}, {"DIH", 1, 2}, {"dih", 0, 2}, {"Civ", 1, 1}, {"CIV", 4, 1}, {"cIv", 0, 1}};
  const Molecule co2 = molecules()[2];
  for (const SymmetryCase& c : cases) {
    Input in = co2.input;
    in.pg = c.pg;
    in.n = c.n;
    Molecule m = co2;
    m.sigma = c.sigma;
    const Output out = run(in);
    expectMatchesReference(out, referenceFor(m, in), c.pg);
  }
}

TEST(Thermochemistry, AtAndBelowTheThresholdOnlyZeroPointEnergyAndFloorsRemain) {
  const double R = referenceGasConstantCal();
  const Molecule water = molecules()[0];
  // Only the zero-point energies of this 298.15 K result are used below, and they do not depend on
  // temperature.
  const ReferenceThermo warm = referenceFor(water, water.input);
  for (double T : {0.0, 0.05, 0.1}) {
    Input in = water.input;
    in.T = T;
    const Output out = run(in);
    ASSERT_EQ(out.rc, 0);
    const std::string at = "T=" + std::to_string(T);
    // Translation falls to the floor 5/2 R, rotation to R; the heat capacities keep their constants.
    expectRow(out.table[0], ReferenceRow{0, 0, 2.5 * R, 1.5 * R, 0}, false, at + " translation");
    expectRow(out.table[1], ReferenceRow{0, 0, R, 1.5 * R, 0}, false, at + " rotation");
    double zpe = 0;
    for (std::size_t i = 0; i < in.freq.size(); ++i) {
      expectRow(out.table[i + 2], ReferenceRow{warm.modes[i].first, 0, 0, 0, 0}, true, at + " mode");
      zpe += warm.modes[i].first;
    }
    expectClose(out.H, zpe, at + " H");
    // Exact equality shows that T S is not subtracted in this range. At 0.1 K the floor entropy
    // 3.5 R would otherwise lower G by about 0.0007 kcal/mol.
    EXPECT_EQ(out.G, out.H) << at;
    expectClose(out.S, 3.5 * R, at + " S");
    expectClose(out.Cv, 3.0 * R, at + " Cv");

    // Cold low modes: the Boltzmann column is 1 for a real mode and 0 for an imaginary one.
    in.fcut = 1600.0;
    // The bend at 1594.59 falls below the cut-off and the new mode is below it too, which gives
    // two low modes. The appended mode is the fourth, so it lands in row 5.
    in.freq.push_back(-30.0);
    const Output low = run(in);
    EXPECT_EQ(low.nLow, 2) << at;
    expectRow(low.table[2], ReferenceRow{0, 0, 0, 0, 1}, true, at + " bend below the cut-off");
    expectRow(low.table[5], ReferenceRow{0, 0, 0, 0, 0}, true, at + " imaginary mode");
  }
}

TEST(Thermochemistry, OverflowingBoltzmannFactorGivesFiniteZeroTerms) {
  // 0.11 K lies just above the 0.1 K threshold, so the oscillator terms are really evaluated. The
  // expected values are written out because the reference's own heat capacity formula would give
  // infinity over infinity here, which is NaN.
  Input in = molecules()[0].input;
  in.freq = {3000.0};
  in.T = 0.11;  // h c nu / kT is about 39000: exp(x) is infinite
  const Output out = run(in);
  ASSERT_EQ(out.rc, 0);
  const ThermoRow& mode = out.table[2];
  EXPECT_EQ(mode.energy, 0.0);
  EXPECT_EQ(mode.entropy, 0.0);
  EXPECT_EQ(mode.heatCapacity, 0.0);
  EXPECT_EQ(mode.oneMinusExp, 1.0);
  for (double v : {out.S, out.H, out.G, out.Cv}) EXPECT_TRUE(std::isfinite(v));
}

TEST(Thermochemistry, CutOffReplacesExactlyTheLowModes) {
  const double R = referenceGasConstantCal();
  const Molecule water = molecules()[0];
  const ReferenceThermo ref = referenceFor(water, water.input);
  Input in = water.input;
  in.fcut = 1600.0;  // the bend, 1594.59, falls below
  {
    const Output out = run(in);
    EXPECT_EQ(out.nLow, 1);
    // A cut-off mode loses its zero-point energy as well as its thermal terms, so H drops by both.
    // Its Boltzmann column stays that of the real oscillator, about 0.9995 for x = 7.7.
    expectRow(out.table[2], ReferenceRow{0, 0, 0, 0, ref.modes[0].oneMinusExp}, true, "bend cut off");
    expectRow(out.table[3], ref.modes[1], true, "stretch");
    expectRow(out.table[4], ref.modes[2], true, "stretch");
    expectClose(out.S, ref.S - ref.modes[0].entropy, "S without the bend");
    expectClose(out.H, ref.H - ref.modes[0].energy - ref.modes[0].first, "H without the bend");
  }
  // eCap alone caps the low modes at 1/2 RT, R and R; the stretches lie far below those caps.
  in.eCap = 0.5;
  {
    const Output out = run(in);
    EXPECT_EQ(out.nLow, 1);
    // With sCap and cvCap both 0, twice eCap is used for them: 2 * 0.5 R = R. A cut-off mode
    // receives the caps themselves, not the smaller of cap and oscillator value, so the bend gets
    // a heat capacity of R although its own is only about 0.03 R.
    expectRow(out.table[2], ReferenceRow{0, 0.5 * referenceRT(in.T), R, R, ref.modes[0].oneMinusExp}, true,
              "bend capped");
    expectRow(out.table[3], ref.modes[1], true, "stretch");
    expectRow(out.table[4], ref.modes[2], true, "stretch");
  }
  // Given caps are taken as they are, without the doubling of eCap.
  in.sCap = 0.25;
  {
    const Output out = run(in);
    // Once sCap is set, cvCap counts as given too, and its 0 removes the heat capacity of the
    // bend.
    expectRow(out.table[2], ReferenceRow{0, 0.5 * referenceRT(in.T), 0.25 * R, 0, ref.modes[0].oneMinusExp}, true,
              "bend with given caps");
  }
}

TEST(Thermochemistry, CapsLimitSoftModesAboveTheCutOff) {
  const double R = referenceGasConstantCal();
  Molecule m = molecules()[0];
  m.input.freq = {50.0, 1594.59};
  const ReferenceThermo ref = referenceFor(m, m.input);
  // These three checks make sure that the 50 cm-1 mode lies on the intended side of each cap, or
  // the test would prove nothing. With x = 0.241 its energy is about 0.88 RT, its entropy 2.42 R
  // and its heat capacity 0.995 R.
  ASSERT_GT(ref.modes[0].energy, 0.5 * referenceRT(m.input.T));
  ASSERT_GT(ref.modes[0].entropy, R);
  ASSERT_LT(ref.modes[0].heatCapacity, R);
  Input in = m.input;
  in.eCap = 0.5;
  const Output out = run(in);
  // A mode limited by a cap counts as low even though it lies above the cut-off, which is 0 here.
  // Unlike a cut-off mode it keeps its zero-point energy.
  EXPECT_EQ(out.nLow, 1);
  // Energy and entropy are capped; heat capacity, ZPE and the Boltzmann column are the oscillator's.
  expectRow(out.table[2],
            ReferenceRow{ref.modes[0].first, 0.5 * referenceRT(in.T), R, ref.modes[0].heatCapacity,
                         ref.modes[0].oneMinusExp},
            true, "soft mode");
  expectRow(out.table[3], ref.modes[1], true, "bend");
}

TEST(Thermochemistry, ImaginaryModeCountsAsLowAndAddsNothing) {
  const Molecule water = molecules()[0];
  Input in = water.input;
  // Inserted between the bend and the stretches, so it fills row 3 and moves the stretches down by
  // one. The sums must still equal those of plain water, which shows that the mode is skipped
  // without disturbing its neighbours.
  in.freq.insert(in.freq.begin() + 1, -50.0);
  const Output out = run(in);
  EXPECT_EQ(out.nLow, 1);
  expectRow(out.table[3], ReferenceRow{0, 0, 0, 0, 0}, true, "imaginary mode");
  const ReferenceThermo ref = referenceFor(water, water.input);
  expectClose(out.S, ref.S, "S");
  expectClose(out.H, ref.H, "H");
  expectClose(out.Cv, ref.Cv, "Cv");
}

TEST(Thermochemistry, ScaleFactorAppliesToTheFrequenciesButNotToTheCutOff) {
  const Molecule water = molecules()[0];
  Input in = water.input;
  in.scale = 0.9;
  in.fcut = 1500.0;  // the raw bend lies above, the scaled one (1435) below
  const Output out = run(in);
  // If the cut-off were compared with the scaled frequency, the bend would count as low and its
  // row would lose its terms.
  EXPECT_EQ(out.nLow, 0);
  expectMatchesReference(out, referenceFor(water, in), "scaled water");
}

TEST(Thermochemistry, AnyOutputMayBeNull) {
  const Input in = molecules()[1].input;
  const Output full = run(in);
  const int nfreq = static_cast<int>(in.freq.size());
  EXPECT_EQ(thermoc(in.pg.c_str(), in.n, nfreq, in.freq.data(), in.mom.data(), in.mass, 0, 0, 0, 0, in.T, in.P, 1.0,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  double G = 0;
  EXPECT_EQ(thermoc(in.pg.c_str(), in.n, nfreq, in.freq.data(), in.mom.data(), in.mass, 0, 0, 0, 0, in.T, in.P, 1.0,
                    nullptr, nullptr, &G, nullptr, nullptr, nullptr),
            0);
  // Exact equality is intended: leaving out the other outputs must not change how G is computed.
  EXPECT_EQ(G, full.G);
}

TEST(Thermochemistry, InputsWithoutDefinedResultReturnOneAndWriteNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    const char* what;
    std::function<void(Input&)> spoil;
  };
  // Each case spoils a fresh copy of water's input. A mode of -10 above a cut-off of -100 is not
  // low, so it would reach the oscillator formulas, which need a positive frequency. The 1e-20
  // mode makes exp(x) - 1 round to 0, a zero divisor. A scale of 1e306 turns 1594.59 into about
  // 1.6e309, beyond the largest double, 1.8e308.
  const Bad cases[] = {
      {"T NaN", [&](Input& in) { in.T = nan; }},
      {"T infinite", [&](Input& in) { in.T = inf; }},
      {"T negative", [](Input& in) { in.T = -1.0; }},
      {"P zero", [](Input& in) { in.P = 0.0; }},
      {"P negative", [](Input& in) { in.P = -1.0; }},
      {"P infinite", [&](Input& in) { in.P = inf; }},
      {"scale zero", [](Input& in) { in.scale = 0.0; }},
      {"scale negative", [](Input& in) { in.scale = -1.0; }},
      {"scale NaN", [&](Input& in) { in.scale = nan; }},
      {"moment zero", [](Input& in) { in.mom[0] = 0.0; }},
      {"moment negative", [](Input& in) { in.mom[1] = -1.0; }},
      {"moment infinite", [&](Input& in) { in.mom[2] = inf; }},
      {"linear third moment zero", [](Input& in) { in.pg = "Dih"; in.mom = {0.0, 0.0, 0.0}; }},
      {"linear first moment NaN", [&](Input& in) { in.pg = "Civ"; in.mom[0] = nan; }},
      {"mass negative", [](Input& in) { in.mass = -1.0; }},
      {"mass NaN", [&](Input& in) { in.mass = nan; }},
      {"frequency NaN", [&](Input& in) { in.freq[1] = nan; }},
      {"frequency infinite", [&](Input& in) { in.freq[2] = inf; }},
      {"non-positive mode above a negative cut-off", [](Input& in) { in.fcut = -100.0; in.freq[0] = -10.0; }},
      {"mode so soft that exp(h nu / kT) is 1", [](Input& in) { in.freq[0] = 1e-20; }},
      {"cut-off NaN", [&](Input& in) { in.fcut = nan; }},
      {"cap infinite", [&](Input& in) { in.eCap = inf; }},
      {"cap NaN", [&](Input& in) { in.cvCap = nan; }},
      // Finite input whose results overflow.
      {"a mode of 1e300 cm-1", [](Input& in) { in.freq[0] = 1e300; }},
      {"a scale that carries a mode past the double range", [](Input& in) { in.scale = 1e306; }},
      {"mass 1e308", [](Input& in) { in.mass = 1e308; }},
      {"moments 1e308", [](Input& in) { in.mom = {1e308, 1e308, 1e308}; }},
      {"a linear molecule's moment 1e308", [](Input& in) { in.pg = "Dih"; in.mom = {0.0, 1e308, 1e308}; }},
      {"caps of 1e308 on a cut-off mode", [](Input& in) { in.eCap = 1e308; in.fcut = 2000.0; }},
      {"an entropy cap of 1e308 on a cut-off mode", [](Input& in) { in.sCap = 1e308; in.fcut = 2000.0; }},
  };
  for (const Bad& c : cases) {
    Input in = molecules()[0].input;
    c.spoil(in);
    const Output out = run(in);
    EXPECT_EQ(out.rc, 1) << c.what;
    EXPECT_EQ(out.S, kSentinel) << c.what;
    EXPECT_EQ(out.H, kSentinel) << c.what;
    EXPECT_EQ(out.G, kSentinel) << c.what;
    EXPECT_EQ(out.Cv, kSentinel) << c.what;
    EXPECT_EQ(out.nLow, -99) << c.what;
    // Failures found only after computing, such as overflowing totals, must also leave every cell
    // alone, so results may be stored only once all of them are known to be finite.
    for (const ThermoRow& row : out.table)
      for (double cell : {row.zpe, row.energy, row.entropy, row.heatCapacity, row.oneMinusExp})
        EXPECT_EQ(cell, kSentinel) << c.what;
  }

  const Input water = molecules()[0].input;
  // Shared by the four calls below and not reset between them, so the one check at the end covers
  // them all.
  double S = kSentinel;
  EXPECT_EQ(thermoc(water.pg.c_str(), 2, -1, water.freq.data(), water.mom.data(), water.mass, 0, 0, 0, 0, 298.15, 1,
                    1, &S, nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(thermoc(nullptr, 2, 3, water.freq.data(), water.mom.data(), water.mass, 0, 0, 0, 0, 298.15, 1, 1, &S,
                    nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(thermoc("C2v", 2, 3, nullptr, water.mom.data(), water.mass, 0, 0, 0, 0, 298.15, 1, 1, &S, nullptr,
                    nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(thermoc("C2v", 2, 3, water.freq.data(), nullptr, water.mass, 0, 0, 0, 0, 298.15, 1, 1, &S, nullptr,
                    nullptr, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(S, kSentinel);
}

TEST(Thermochemistry, InputsThatOnlyLookOddStillGiveResults) {
  Input in = molecules()[0].input;
  in.scale = 0.0;  // no mode is above the cut-off, so the scale is never used
  // Lies above water's highest mode, 3755.79, so all three modes are cut off. With a mode above
  // the cut-off, the same zero scale is refused.
  in.fcut = 5000.0;
  EXPECT_EQ(run(in).rc, 0);
  EXPECT_EQ(run(in).nLow, 3);
  in = molecules()[0].input;
  in.mass = 0.0;  // translational entropy falls to its floor
  // Zero mass makes the translational partition function 0 and its logarithm minus infinity. The
  // floor of 5/2 R replaces that, so the call succeeds, while a negative mass is refused.
  const Output massless = run(in);
  ASSERT_EQ(massless.rc, 0);
  expectClose(massless.table[0].entropy, 2.5 * referenceGasConstantCal(), "translation floor");
}

}  // namespace
}  // namespace corvin::test
