/*
 * Builds a fixed set of test molecules from bond lengths, angles and symmetry, each labelled with
 * its expected point-group code and order. A factory adds atoms to a Builder in whatever frame is
 * convenient, and build then shifts them so that their centroid is the origin. Directions mostly
 * come from polar, in degrees, and are scaled by a bond length and added to the atom they start
 * from. placed turns and shifts a finished molecule without touching its expected group.
 */
#include "support/molecules.h"

#include <cmath>

namespace corvin::test {

namespace {

using colmajor::apply;
using colmajor::Vec3;
using colmajor::cross;
using colmajor::normalized;
using colmajor::rodrigues;

constexpr double kPi = 3.14159265358979323846;
constexpr int H = 1, B = 5, C = 6, N = 7, O = 8, F = 9, S = 16, Cl = 17, Fe = 26;

double rad(double degrees) { return degrees * kPi / 180.0; }

// Collects atoms, then moves the unweighted centroid to the origin.
class Builder {
 public:
  Builder(std::string name, std::string group, int order) {
    m_.name = std::move(name);
    m_.group = std::move(group);
    m_.order = order;
  }
  Builder& add(int type, const Vec3& x) {
    m_.types.push_back(type);
    m_.xyz.insert(m_.xyz.end(), x.begin(), x.end());
    return *this;
  }
  Molecule build() {
    const Vec3 c = centroid(m_);
    // Coordinates lie in x, y, z triples, so i % 3 picks the matching centroid component. The
    // shift is made in the stored molecule, after all atoms are in.
    for (std::size_t i = 0; i < m_.xyz.size(); ++i) m_.xyz[i] -= c[i % 3];
    return m_;
  }

 private:
  Molecule m_;
};

Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 times(double k, const Vec3& a) { return {k * a[0], k * a[1], k * a[2]}; }

// Unit vector at polar angle theta from +z and azimuth phi (degrees).
Vec3 polar(double theta, double phi) {
  // theta = 90 gives a vector in the xy plane, and phi = 0 one in the xz plane; phi has no effect
  // on the direction at theta = 0 or 180.
  return {std::sin(rad(theta)) * std::cos(rad(phi)), std::sin(rad(theta)) * std::sin(rad(phi)),
          std::cos(rad(theta))};
}

// Two ethane-like CX3 groups on a C-C bond along z.
Molecule ethane(const char* name, const char* group, double bottomTwist) {
  const double cc = 1.535, ch = 1.094, hcc = 111.2;
  Builder b(name, group, 3);
  const Vec3 top{0, 0, cc / 2}, bottom{0, 0, -cc / 2};
  b.add(C, top).add(C, bottom);
  // The other carbon lies along -z from the top one, so a C-C-H angle of 111.2 means 180 - 111.2 =
  // 68.8 degrees from +z. The bottom group uses 111.2 directly because its neighbour lies along
  // +z.
  for (int k = 0; k < 3; ++k) b.add(H, plus(top, times(ch, polar(180 - hcc, 120.0 * k))));
  for (int k = 0; k < 3; ++k) b.add(H, plus(bottom, times(ch, polar(hcc, 120.0 * k + bottomTwist))));
  return b.build();
}

// Fe between two cyclopentadienyl rings perpendicular to z.
Molecule ferrocene(const char* name, const char* group, double bottomTwist) {
  const double ringHeight = 1.66, cc = 1.43, ch = 1.08;
  // Circumradius of a regular pentagon with side cc: 1.43 / (2 sin 36) is about 1.216.
  const double r = cc / (2 * std::sin(rad(36)));
  Builder b(name, group, 5);
  b.add(Fe, {0, 0, 0});
  for (int ring = 0; ring < 2; ++ring) {
    const double z = ring == 0 ? ringHeight : -ringHeight;
    // Only the lower ring is twisted: 0 puts its atoms straight below the upper ones, and 36, half
    // of the 72 degree step, puts them below the gaps.
    const double twist = ring == 0 ? 0.0 : bottomTwist;
    for (int k = 0; k < 5; ++k) {
      const double phi = rad(72.0 * k + twist);
      b.add(C, {r * std::cos(phi), r * std::sin(phi), z});
      b.add(H, {(r + ch) * std::cos(phi), (r + ch) * std::sin(phi), z});
    }
  }
  return b.build();
}

}  // namespace

colmajor::Vec3 centroid(const Molecule& m) {
  Vec3 c{};
  for (int i = 0; i < m.atoms(); ++i)
    for (int k = 0; k < 3; ++k) c[k] += m.xyz[3 * i + k];
  // A molecule without atoms would give 0 / 0 here, so the result is meaningful only when there is
  // at least one.
  for (double& x : c) x /= m.atoms();
  return c;
}

Molecule water() {
  const double oh = 0.9572, hoh = 104.52;
  Builder b("water", "CNV", 2);
  b.add(O, {0, 0, 0});
  // Each hydrogen is 180 - 52.26 = 127.74 degrees from +z, on opposite sides of the axis, which
  // leaves 2 x 52.26 = 104.52 degrees between the two bonds.
  b.add(H, times(oh, polar(180 - hoh / 2, 0)));
  b.add(H, times(oh, polar(180 - hoh / 2, 180)));
  return b.build();
}

Molecule ammonia() {
  const double nh = 1.012, hnh = 106.7;
  // Angle beta of each N-H to the axis: cos(hnh) = (3 cos^2 beta - 1) / 2.
  const double beta = std::acos(std::sqrt((2 * std::cos(rad(hnh)) + 1) / 3)) * 180 / kPi;
  Builder b("ammonia", "CNV", 3);
  b.add(N, {0, 0, 0});
  for (int k = 0; k < 3; ++k) b.add(H, times(nh, polar(180 - beta, 120.0 * k)));
  return b.build();
}

Molecule methane() {
  const double ch = 1.087;
  Builder b("methane", "TD ", 3);
  b.add(C, {0, 0, 0});
  // These are alternate corners of a cube, those with an even number of minus signs. Any two have
  // dot product -1 and squared length 3, so the cosine between bonds is -1/3, the tetrahedral
  // angle.
  for (const Vec3& d : {Vec3{1, 1, 1}, Vec3{1, -1, -1}, Vec3{-1, 1, -1}, Vec3{-1, -1, 1}})
    b.add(H, times(ch, normalized(d)));
  return b.build();
}

Molecule ethylene() {
  const double cc = 1.339, ch = 1.087, hch = 117.4;
  Builder b("ethylene", "DNH", 2);
  for (double side : {1.0, -1.0}) {
    const Vec3 c{side * cc / 2, 0, 0};
    b.add(C, c);
    for (double up : {1.0, -1.0}) {
      // The C=C line halves the H-C-H angle, so each bond leans 58.7 degrees from the outward
      // direction.
      const double a = rad(hch / 2);
      b.add(H, plus(c, {side * ch * std::cos(a), up * ch * std::sin(a), 0}));
    }
  }
  return b.build();
}

Molecule benzene() {
  const double cc = 1.397, ch = 1.084;
  Builder b("benzene", "DNH", 6);
  for (int k = 0; k < 6; ++k) b.add(C, times(cc, polar(90, 60.0 * k)));
  // The hydrogens share the azimuths of the carbons at radius 1.397 + 1.084 = 2.481, which makes
  // each C-H bond radial.
  for (int k = 0; k < 6; ++k) b.add(H, times(cc + ch, polar(90, 60.0 * k)));
  return b.build();
}

Molecule ethaneStaggered() { return ethane("ethane, staggered", "DND", 60.0); }
Molecule ethaneEclipsed() { return ethane("ethane, eclipsed", "DNH", 0.0); }

Molecule allene() {
  const double cc = 1.308, ch = 1.087, hch = 118.2;
  Builder b("allene", "DND", 2);
  b.add(C, {0, 0, 0}).add(C, {0, 0, cc}).add(C, {0, 0, -cc});
  for (double phi : {0.0, 180.0}) b.add(H, plus({0, 0, cc}, times(ch, polar(hch / 2, phi))));
  // Azimuths 90 and 270 turn this CH2 group a quarter turn from the one above. Using 0 and 180
  // again would make the molecule planar, with a different point group.
  for (double phi : {90.0, 270.0}) b.add(H, plus({0, 0, -cc}, times(ch, polar(180 - hch / 2, phi))));
  return b.build();
}

Molecule dichloroethyleneTrans() {
  const double cc = 1.332, ccl = 1.726, ch = 1.080, cccl = 121.4, cch = 124.0;
  Builder b("trans-1,2-dichloroethylene", "CNH", 2);
  for (double side : {1.0, -1.0}) {
    // The half turn about z carries one carbon and its substituents onto the other.
    const Vec3 c{side * cc / 2, 0, 0};
    // The angles are given against the C=C bond, but the offsets below are measured from the
    // outward direction, hence the supplements: 58.6 degrees for chlorine and 56 for hydrogen.
    const double clAngle = rad(180 - cccl), hAngle = rad(180 - cch);
    b.add(C, c);
    b.add(Cl, plus(c, {side * ccl * std::cos(clAngle), side * ccl * std::sin(clAngle), 0}));
    b.add(H, plus(c, {side * ch * std::cos(hAngle), -side * ch * std::sin(hAngle), 0}));
  }
  return b.build();
}

Molecule orthocarbonicAcidS4() {
  const double co = 1.39, oh = 0.96, coh = 109.0, torsion = 40.0;
  Builder b("orthocarbonic acid, S4", "S2N", 2);
  b.add(C, {0, 0, 0});
  // One C-O-H unit, then its images under S4 about z: (x, y, z) -> (-y, x, -z).
  const Vec3 u = normalized({1, 1, 1});
  const Vec3 o = times(co, u);
  // p is the part of z perpendicular to the C-O direction u, and q = u x p completes an
  // orthonormal frame in which the O-H bond can be turned about C-O.
  const Vec3 p = normalized(plus({0, 0, 1}, times(-u[2], u)));
  const Vec3 q = cross(u, p);
  // Leaning 180 - 109 = 71 degrees from u gives the C-O-H angle of 109. The 40 degree torsion
  // takes hydrogen out of the plane through z and u; at 0 that plane would be a mirror and the
  // group would be higher than S4.
  const double away = rad(180 - coh), tw = rad(torsion);
  const Vec3 dir = plus(times(std::cos(away), u),
                        times(std::sin(away), plus(times(std::cos(tw), p), times(std::sin(tw), q))));
  Vec3 oxygen = o, hydrogen = plus(o, times(oh, dir));
  for (int k = 0; k < 4; ++k) {
    b.add(O, oxygen).add(H, hydrogen);
    oxygen = {-oxygen[1], oxygen[0], -oxygen[2]};
    hydrogen = {-hydrogen[1], hydrogen[0], -hydrogen[2]};
  }
  return b.build();
}

Molecule dichlorodifluoroethaneMeso() {
  const double cc = 1.54, ch = 1.09, cf = 1.35, ccl = 1.77, tetrahedral = 109.47;
  Builder b("meso-1,2-dichloro-1,2-difluoroethane, anti", "CI ", 1);
  const Vec3 top{0, 0, cc / 2};
  const struct {
    int type;
    double length, phi;
  } subs[] = {{H, ch, 0}, {F, cf, 120}, {Cl, ccl, 240}};
  b.add(C, top).add(C, times(-1, top));
  // The second carbon carries the inversion images of the first one's substituents.
  for (const auto& s : subs) {
    // 180 - 109.47 = 70.53 degrees from +z points the substituent away from the other carbon.
    // Three different substituents on each carbon leave inversion as the only symmetry besides the
    // identity.
    const Vec3 x = plus(top, times(s.length, polar(180 - tetrahedral, s.phi)));
    b.add(s.type, x).add(s.type, times(-1, x));
  }
  return b.build();
}

Molecule carbonDioxide() {
  const double co = 1.162;
  Builder b("carbon dioxide", "DIH", 1);
  b.add(C, {0, 0, 0}).add(O, {0, 0, co}).add(O, {0, 0, -co});
  return b.build();
}

Molecule hydrogenCyanide() {
  const double hc = 1.065, cn = 1.153;
  Builder b("hydrogen cyanide", "CIV", 1);
  // Carbon starts at the origin, but the centroid is at z = (-1.065 + 1.153) / 3, about 0.029, so
  // build moves it slightly below.
  b.add(H, {0, 0, -hc}).add(C, {0, 0, 0}).add(N, {0, 0, cn});
  return b.build();
}

Molecule boronTrifluoride() {
  const double bf = 1.307;
  Builder b("boron trifluoride", "DNH", 3);
  b.add(B, {0, 0, 0});
  for (int k = 0; k < 3; ++k) b.add(F, times(bf, polar(90, 120.0 * k)));
  return b.build();
}

Molecule sulfurHexafluoride() {
  const double sf = 1.561;
  Builder b("sulfur hexafluoride", "OH ", 4);
  b.add(S, {0, 0, 0});
  for (int k = 0; k < 3; ++k) {
    for (double sign : {1.0, -1.0}) {
      Vec3 x{};
      // The other two components stay zero, so the six fluorines sit at plus and minus sf on the
      // three axes.
      x[k] = sign * sf;
      b.add(F, x);
    }
  }
  return b.build();
}

Molecule cubane() {
  const double cc = 1.571, ch = 1.097;
  Builder b("cubane", "OH ", 4);
  for (double x : {1.0, -1.0})
    for (double y : {1.0, -1.0})
      for (double z : {1.0, -1.0}) {
        // Corners at plus and minus 0.7855 are 1.571 apart along an edge. The hydrogen continues
        // along the same body diagonal, which keeps the full cube symmetry.
        const Vec3 corner = times(cc / 2, {x, y, z});
        b.add(C, corner).add(H, plus(corner, times(ch, normalized({x, y, z}))));
      }
  return b.build();
}

Molecule ferroceneEclipsed() { return ferrocene("ferrocene, eclipsed", "DNH", 0.0); }
Molecule ferroceneStaggered() { return ferrocene("ferrocene, staggered", "DND", 36.0); }

Molecule dodecaborate() {
  const double bb = 1.78, bh = 1.20;
  const double phi = (1 + std::sqrt(5.0)) / 2;
  // Icosahedron vertices (0, +-1, +-phi) and their cyclic permutations: edge 2, so scale to B-B.
  Builder b("dodecaborate B12H12(2-)", "IH ", 5);
  for (int axis = 0; axis < 3; ++axis)
    for (double s1 : {1.0, -1.0})
      for (double s2 : {1.0, -1.0}) {
        Vec3 v{};
        // The modulo rotates the pattern: axis 0 gives (0, s1, s2 phi), axis 1 gives (s2 phi, 0,
        // s1) and axis 2 gives (s1, s2 phi, 0). With the four sign pairs this makes 12 vertices.
        v[(axis + 1) % 3] = s1;
        v[(axis + 2) % 3] = s2 * phi;
        const Vec3 boron = times(bb / 2, v);
        b.add(B, boron).add(H, plus(boron, times(bh, normalized(v))));
      }
  return b.build();
}

std::vector<Molecule> allMolecules() {
  return {water(),
          ammonia(),
          methane(),
          ethylene(),
          benzene(),
          ethaneStaggered(),
          ethaneEclipsed(),
          allene(),
          dichloroethyleneTrans(),
          orthocarbonicAcidS4(),
          dichlorodifluoroethaneMeso(),
          carbonDioxide(),
          hydrogenCyanide(),
          boronTrifluoride(),
          sulfurHexafluoride(),
          cubane(),
          ferroceneEclipsed(),
          ferroceneStaggered(),
          dodecaborate()};
}

Placement generalPlacement() {
  return {rodrigues(1.2345, normalized({0.3, -0.5, 0.81})), {1.7, -2.3, 0.9}};
}

Molecule placed(const Molecule& m, const Placement& p) {
  Molecule out = m;
  out.name += ", placed";
  for (int i = 0; i < m.atoms(); ++i) {
    const Vec3 x{m.xyz[3 * i], m.xyz[3 * i + 1], m.xyz[3 * i + 2]};
    // The turn is about the origin and comes before the shift, so a molecule centred at the origin
    // ends with its centroid at p.shift.
    const Vec3 y = plus(apply(p.rotation, x), p.shift);
    for (int k = 0; k < 3; ++k) out.xyz[3 * i + k] = y[k];
  }
  return out;
}

}  // namespace corvin::test
