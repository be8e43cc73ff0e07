// Principal axes of the type-weighted second-moment tensor and the threshold Jacobi diagonaliser
// behind them; the exchange of two candidate axes of the group search. Reference style.
#pragma once

namespace corvin {

// Shape classes of prinaxs_.
constexpr int kShapeSpherical = 2;   // all three second moments equal
constexpr int kShapeSymmetric = 1;   // exactly two equal; the odd axis first
constexpr int kShapeAsymmetric = 0;
constexpr int kShapeLinear = -1;
constexpr int kShapePlanar = -2;

// Cyclic threshold Jacobi on the upper triangle (diagonal included) of the symmetric n x n matrix
// a (leading dimension lda; destroyed, the strict lower triangle never touched). Eigenvalues into
// eig, unsorted, column i of v (leading dimension ldv) belonging to eig(i). Mode 1 also skips
// pairs whose element and diagonal difference are both below 1e-5. At most 100 sweeps.
void jacobi_(const int* n, double* a, double* eig, double* v, const int* lda, const int* ldv,
             const int* mode);

// Unit principal axes (columns of axes, 3 x 3) of T(a, b) = sum_k types(k) x_a(k) x_b(k) for
// centred coordinates, and the shape class: spherical, symmetric top (unique axis in column 1),
// asymmetric, linear or planar, moments compared with fuzeq_ under the current symtol.
void prinaxs_(const int* n, const int* types, const double* xyz, double* axes, int* shapeClass);

// Exchanges axis columns a and b (1-based) of axes (3 x *) together with orders(a) and orders(b).
void swpaxs_(const int* a, const int* b, int* orders, double* axes);

}  // namespace corvin
