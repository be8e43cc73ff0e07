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
// 2 for "DIH", 1 for "CIV", n for C, S and the groups of no family, 2n for D, 4n for T, 6n for O and
// 12n for I. Only the first character's case is ignored, and a D counts as dihedral only when the
// second character is a digit or an upper-case N.
double symmetryNumber(const char* pg, int order);

}  // namespace corvin::thermo
