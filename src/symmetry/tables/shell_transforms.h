// How a symmetry operation mixes the functions of an atom-centred p or d shell.
//
// For the stored operation matrix M (column-major, x' = M^T x) the image of function c of a shell is
// the sum over j of T(c, j) times function j of the image shell, T(c, j) being the coefficient of
// function j in function c evaluated at M x. For p functions T is M itself.
#pragma once

namespace corvin {

// Number of functions of a Cartesian and of a spherical d shell.
inline constexpr int kCartesianD = 6;
inline constexpr int kSphericalD = 5;

// Writes the d transformation of the operation m into d (6 x 6, column-major, element (c, j) at
// (c - 1) + 6 (j - 1)). Cartesian (spherical false): the six functions xx, yy, zz, xy, xz, yz with
// xy, xz, yz normalised to sqrt(3) times xx, yy, zz. Spherical: the leading 5 x 5 block holds the
// transformation of (3z^2 - r^2)/2, (sqrt(3)/2)(x^2 - y^2), sqrt(3) xy, sqrt(3) xz, sqrt(3) yz; the
// rest of d is zero. Both are exact for an orthogonal m.
void dShellTransform(const double* m, bool spherical, double* d);

}  // namespace corvin
