// Test support: molecules built from textbook geometry (experimental bond lengths in ångström
// and angles), never from output of the library. Each is given in a standard frame with its
// unweighted centroid at the origin and its principal axis along z where it has one; placed()
// turns and moves a copy into a general orientation.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "support/colmajor.h"

namespace corvin::test {

struct Molecule {
  std::string name;
  std::vector<double> xyz;  // 3 x N, column-major: atom i at xyz[3i .. 3i+2]
  std::vector<int> types;   // atomic numbers
  std::string group;        // point-group code of the molecule as the search names it ("CNV")
  int order = 1;            // the order n beside the code ("S2N": half the improper order)

  int atoms() const { return static_cast<int>(types.size()); }
  const double* coords() const { return xyz.data(); }
};

// Standard frames (z is the principal axis unless stated):
Molecule water();             // C2v; molecular plane xz
Molecule ammonia();           // C3v; one H in the xz plane
Molecule methane();           // Td; C at the origin, S4 axes along x, y, z
Molecule ethylene();          // D2h; plane xy, C=C along x
Molecule benzene();           // D6h; plane xy, a carbon on +x
Molecule ethaneStaggered();   // D3d; C-C along z
Molecule ethaneEclipsed();    // D3h; C-C along z
Molecule allene();            // D2d; C=C=C along z, CH2 planes xz and yz
Molecule dichloroethyleneTrans();  // C2h; trans-ClHC=CHCl in the xy plane
Molecule orthocarbonicAcidS4();    // S4; C(OH)4 with the four OH turned alike, S4 along z
Molecule dichlorodifluoroethaneMeso();  // Ci; meso CHFCl-CHFCl, anti, C-C along z
Molecule carbonDioxide();     // D-infinity-h; along z
Molecule hydrogenCyanide();   // C-infinity-v; along z
Molecule boronTrifluoride();  // D3h; plane xy, a fluorine on +x
Molecule sulfurHexafluoride();  // Oh; fluorines on the axes
Molecule cubane();            // Oh; cube edges along x, y, z
Molecule ferroceneEclipsed();   // D5h; rings perpendicular to z
Molecule ferroceneStaggered();  // D5d
Molecule dodecaborate();      // Ih; B12H12(2-), every atom on a fivefold axis

// Every molecule above, in that order.
std::vector<Molecule> allMolecules();

// x -> rotation x + shift, rotation acting on column vectors (column-major).
struct Placement {
  colmajor::Mat3 rotation;
  colmajor::Vec3 shift;
};

// A turn about an axis unrelated to any symmetry element of the fixtures, and a shift.
Placement generalPlacement();
Molecule placed(const Molecule& m, const Placement& p);
inline Molecule placedGenerally(const Molecule& m) { return placed(m, generalPlacement()); }

// The unweighted centroid of a molecule.
colmajor::Vec3 centroid(const Molecule& m);

}  // namespace corvin::test
