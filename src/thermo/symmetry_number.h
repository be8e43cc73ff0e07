// The rotational symmetry of a molecule from its point-group name (display or code form) and the
// principal order.
#pragma once

namespace corvin::thermo {

// The principal order: n when n >= 1; otherwise the number after the name's first character when
// the second character is a digit, else 1. An order that comes out 0 is taken as 1.
int symmetryOrder(const char* pg, int n);

// A linear molecule: the name starts with "CIV" or "DIH" in any case.
bool isLinearGroup(const char* pg);

// The rotational symmetry number that divides the rotational partition function, by group family:
// 2 for "DIH", 1 for "CIV", 12 for T, 24 for O and 60 for I (their own principal orders 3, 4 and 5,
// whatever order is given); for S the improper order k of a display name "Sk" gives k / 2 (k for an
// odd k, where Sk is Ckh), while the code "S2N" takes order (half the improper order); order for C
// and the groups of no family, 2 order for D. Only the first character's case is ignored, and a D
// counts as dihedral only when the second character is a digit or an upper-case N.
double symmetryNumber(const char* pg, int order);

}  // namespace corvin::thermo
