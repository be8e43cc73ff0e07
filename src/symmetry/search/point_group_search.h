// Working state of one point-group search and the steps of symaxs_ that act on it. The state
// lives on the stack of symaxs_; nothing persists between calls but the thread's tolerance and
// what the checker of an enclosing search (a driver's ladder) remembers.
#pragma once

#include "symmetry/primitives/angles.h"
#include "symmetry/partners/partner_checker.h"
#include "vec3.h"

#include <array>
#include <vector>

namespace corvin::groupsearch {

// The constants of the search, as the angles and factors are stored.
using angle::kHalfPi;
using angle::kPi;
using angle::kQuarterPi;
using angle::kTwoPi;
// Highest rotation order any axis test tries.
inline constexpr int kMaxOrder = 20;
// A direction shorter than this, relative to the length it was computed from, is rounding noise.
// Coordinates turned and centred carry errors of a few 1e-16 of their size, and the axes they are
// projected against (principal axes from the Jacobi rotations, atom directions, sums of positions)
// up to a few 1e-11: an atom on an axis leaves a projection of that size, which would still
// normalise, into a direction set by rounding alone. An atom truly 1e-9 of its distance off an axis
// lies on it within any agreement window a search uses, so no direction that tells anything is lost.
inline constexpr double kRoundingNoise = 1e-9;

struct Search {
  int natoms = 0;
  const int* types = nullptr;
  // 3 x natoms: centred, then turned step by step; the checker's working atoms, written only
  // through checker->write().
  const double* work = nullptr;
  PartnerChecker* checker = nullptr;
  double* R = nullptr;     // accumulated orientation, column-major, x_std = R (x_in - centroid)
  double callerTol = 0.0;  // the tolerance as the caller passed it

  Mat3 table{};      // axis table: t1, t2, t3 as columns
  std::array<int, 3> orders{};        // o1, o2, o3, shared by the table and the working axes
  Vec3 a1{}, a2{}, a3{};              // working axes: main, second, third
  int shape = 0;                      // shape class of the second-moment tensor
  Vec3 saved{};                       // first principal axis as found (cubic search)
  Mat3 principal{};  // principal axes as found (frame completion)
  int pass = 0;                       // passes through the naming tail
  char code[3] = {'C', '1', ' '};     // group code being built
  int n = 1;                          // principal order set by the tail
  // Whether the search may stop once the group is known to be one whose list cannot be built, and
  // whether it did.
  bool mayStopUnbuildable = false;
  bool stoppedUnbuildable = false;
  bool bestFromTheEnd = true;  // see SearchShortcuts
};

// --- geometry on the working coordinates (point_group_geometry.cpp) ---
Vec3 tableAxis(const Search& s, int k);  // k = 0, 1, 2
void setTableAxis(Search& s, int k, const Vec3& v);
Vec3 atomPosition(const Search& s, int i);  // i from 0
double dot(const Vec3& a, const Vec3& b);
// Normalises v in place; false (v unchanged) when it is too short or not a number.
bool normalise(Vec3& v);
// The same, and false too when v is rounding noise against length (kRoundingNoise).
bool normaliseAgainst(Vec3& v, double length);
// c (a unit vector) := its part perpendicular to the unit axis, normalised; false when that part is
// rounding noise or does not normalise (c is then the unnormalised part).
bool projectOut(Vec3& c, const Vec3& axis);
Vec3 unitCross(const Vec3& a, const Vec3& b);
// v turned by angle (radians) about the unit axis u, column-vector sense.
Vec3 turned(const Vec3& v, double angle, const Vec3& u);
// The rotation matrix for angle about u (column-major).
Mat3 rotation(double angle, const Vec3& u);
Vec3 applyMatrix(const Mat3& M, const Vec3& v);
// Turns every atom, the table axes (normalised) and R by M; R := M R.
void turnAll(Search& s, const Mat3& M);
bool isAxis(const Search& s, int order, const Vec3& axis);
bool isMirror(const Search& s, const Vec3& normal);
bool hasInversion(const Search& s);
bool isImproperAxis(const Search& s, int order, const Vec3& axis);
// Highest order m in [low, high] (tried from high down) for which axis is a C_m axis; 0 when none.
int highestOrder(const Search& s, const Vec3& axis, int high, int low);
void setCode(Search& s, const char* code);
bool codeIs(const Search& s, const char* code);

// A non-owning reference to a callable that takes a direction and answers whether to stop; it
// lives no longer than the call it is passed to.
class DirectionVisitor {
 public:
  // Implicit, so that a lambda is passed as it is.
  template <class F>
  DirectionVisitor(const F& f)
      : object_(&f), call_([](const void* o, const Vec3& d) { return bool((*static_cast<const F*>(o))(d)); }) {}
  bool operator()(const Vec3& d) const { return call_(object_, d); }

 private:
  const void* object_;
  bool (*call_)(const void*, const Vec3&);
};

// Passes visit the directions of the midpoints of pairs of atoms of one type at one distance from
// the centre, from the smallest such set (atoms at the centre, or on the axis when one is given,
// left out), each normalised and, with an axis, projected perpendicular to it and normalised
// again; in the order of the pairs. Stops at the first direction visit answers true for, and
// answers whether one did. Needs no heap memory: without it the directions and their order are
// the same (point_group_midpoints.cpp).
bool visitMidpointDirections(const Search& s, const Vec3* axis, DirectionVisitor visit);
// The first atom direction, else the first midpoint direction (no axis), that is a two-fold axis
// (point_group_midpoints.cpp).
bool twoFoldThroughAtomsOrPairs(const Search& s, Vec3& axis);

// --- steps of the search ---
// Main axis of a spherical top from the atom directions, else the order of the first principal
// axis (point_group_axes.cpp).
void findMainAxis(Search& s);
// Perpendicular search with its restarts; the axis table takes over the working axes
// (point_group_perpendicular.cpp).
void perpendicularSearch(Search& s);
// The rotation order of each table axis (point_group_axes.cpp).
void testTableOrders(Search& s);
// Order tests with the planar rule, the sort of the table by order, hand-over to the working
// axes (point_group_axes.cpp).
void testAndSortAxes(Search& s);
// Group code from the axes and orders (point_group_naming.cpp).
void nameGroup(Search& s);
// Looks for an axis of higher order on the cones about the main axis of a spherical top; on a hit
// the main axis becomes that axis (point_group_axes.cpp). restricted tries order 2 only.
bool cubicSearch(Search& s, bool restricted);
// Main axis onto z, second axis onto x, with the re-tests and tolerance doublings
// (point_group_orientation.cpp).
void standardOrientation(Search& s);
// A symmetry turn about z that brings the first atom onto a coordinate plane, for odd main orders
// (point_group_orientation.cpp).
void oddOrderTurn(Search& s);

}  // namespace corvin::groupsearch
