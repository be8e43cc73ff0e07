// The angles of the point-group routines, each stored once.
//
// The operation builder and the group search use literals of fifteen significant digits (not
// derived from a library pi): their operation lists and axes must come out bit for bit the same
// whatever the platform's math library does with pi. The axis-angle decomposition compares with
// pi rounded to the nearest double.
#pragma once

namespace corvin::angle {

inline constexpr double kTwoPi = 6.28318530717958;
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kHalfPi = 1.570796326794895;
inline constexpr double kThirdPi = 1.0471975511965967;
inline constexpr double kQuarterPi = 0.7853981633974475;
inline constexpr double kTwoThirdsPi = 2.0943951023931935;
// Angle between e_x and a body diagonal of the cube.
inline constexpr double kDiagonalAngle = 0.9553166181245093;
// Angle between two three-fold axes of a tetrahedron (about arccos(1/3)), and its half.
inline constexpr double kTetrahedralAngle = 1.2309594173407714;
inline constexpr double kHalfTetrahedralAngle = 0.6154797086703857;

// pi and 2 pi rounded to the nearest double.
inline constexpr double kNearestPi = 3.141592653589793;
inline constexpr double kNearestTwoPi = 6.283185307179586;

}  // namespace corvin::angle
