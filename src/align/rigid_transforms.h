// Builders and conversions of the rigid transforms the alignment code composes. The 4 x 4 matrices
// use the RotxMatrix layout in the row-vector form: for p (A B) = (p A) B, A acts first.
#pragma once

#include "corvin/pharm.h"

namespace corvin {

// Character codes naming the axis of rotMat4.
constexpr int kAxisX = 'x';
constexpr int kAxisY = 'y';
constexpr int kAxisZ = 'z';

// Writes the whole of m: a turn by +angle (right-hand rule) about 'x', 'y' or 'z'; the identity for
// any other axis code.
void rotMat4(RotxMatrix& m, double angle, int axis);

// Writes the identity to m (rotMat4 for an axis code other than 'x', 'y' and 'z').
void setIdentity(RotxMatrix& m);

// Replaces m by T(d) m: the translation by (dx, dy, dz) acts first, then m.
void translateMat4(RotxMatrix& m, double dx, double dy, double dz);

// Replaces a by b a: b acts first, then a.
void mulMat4(RotxMatrix& a, const RotxMatrix& b);

// Replaces m by T m, T the turn rotMat4 builds for an angle of cosine c and sine s: every element the
// same, bit for bit, as rotMat4 and mulMat4(m, T) give.
void turnFirst(RotxMatrix& m, double c, double s, int axis);

// The same transform as a TransMatrix: row r is m[r], m[4 + r], m[8 + r], m[12 + r].
TransMatrix toTransMatrix(const RotxMatrix& m);

}  // namespace corvin
