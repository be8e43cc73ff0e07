// Family map, symmetry/primitives: what every other family builds on. conventions.h: symtol,
// fuzeq_, truth values, group codes (tolerance.cpp); agreement.h: fuzeq_'s test and the agreement
// intervals with their proofs; angles.h: the stored angles; vector3.h: dot, cross, products;
// rotation_axis.h: grotmat_ and rm2vec_; principal_axes.h: jacobi_, prinaxs_, swpaxs_.
// Above: partners (the partner machinery), element_tests, search (symaxs_), operations (genops_),
// orbits (mmnumdof_, tidysym_), tables (characters, names, orbital labels), drivers (the exports).
//
// Conventions shared by the point-group routines: the comparison tolerance (one per thread), the
// tolerant equality built on it, the two kinds of truth value and the point-group codes.
//
// Reference style: every argument by address, arrays column-major; a 3 x 3 matrix is nine
// doubles, element (i, j) (1-based) at position (i - 1) + 3 (j - 1). An operation matrix M
// carries a position x to M^T x; the orientation matrix R of the group search carries a
// position to R (x - centroid). Hidden character lengths are ints passed by value after the
// last ordinary argument.
#pragma once

namespace corvin {

// Comparison tolerance of the current symmetry search, one per thread. 0 at start; the group search
// and the operation builder set it at entry, and nothing restores it afterwards. Only fuzeq_ reads it.
extern thread_local double symtol;
// symtol through a call, for code linked from outside the library's objects (the tests): there the
// linker relaxes a direct thread_local access into instructions whose flags the sanitizers' null
// check then misreads.
double& symtolRef();

// 1 when |a - b| <= (|a| + 1 + |b|) * symtol * 0.5, else 0; a NaN operand never agrees.
int fuzeq_(const double* a, const double* b);
// The same test with tol in place of symtol.
int fuzeqt_(const double* a, const double* b, const double* tol);

// Logical results (success flags, verdicts) are -1 / 0; the element tests and fuzeq_/fuzeqt_
// answer 1 / 0.
constexpr int kLogicalTrue = -1;
constexpr int kLogicalFalse = 0;
constexpr int kTestTrue = 1;
constexpr int kTestFalse = 0;

// A point-group code is exactly three upper-case characters, blank-padded, travelling with an
// int order n. The value-style entries take it as four bytes (the code and a NUL), which is
// what these constants hold.
constexpr int kGroupCodeLength = 3;
namespace group {
constexpr char C1[] = "C1 ";
constexpr char CS[] = "CS ";
constexpr char CI[] = "CI ";
constexpr char CN[] = "CN ";
constexpr char CNV[] = "CNV";
constexpr char CNH[] = "CNH";
constexpr char S2N[] = "S2N";
constexpr char DN[] = "DN ";
constexpr char DND[] = "DND";
constexpr char DNH[] = "DNH";
constexpr char CIV[] = "CIV";
constexpr char DIH[] = "DIH";
constexpr char TD[] = "TD ";
constexpr char TH[] = "TH ";
constexpr char O[] = "O  ";
constexpr char OH[] = "OH ";
constexpr char IH[] = "IH ";
constexpr char KH[] = "KH ";
constexpr char T[] = "T  ";
constexpr char SN[] = "SN ";
}  // namespace group

// Codes compare as exactly three characters, equal or not equal.
inline bool sameGroup(const char* grp, const char* code) {
  return grp[0] == code[0] && grp[1] == code[1] && grp[2] == code[2];
}
// Families of codes by their shape.
// "CN ", "CNV", "CNH", "DN ", "DND", "DNH": an n-fold principal axis along z.
inline bool isAxialFamily(const char* grp) { return (grp[0] == 'C' || grp[0] == 'D') && grp[1] == 'N'; }
// "DN ", "DND", "DNH": with n two-fold axes perpendicular to it.
inline bool isDihedralFamily(const char* grp) { return grp[0] == 'D' && grp[1] == 'N'; }
// "O  " and "OH ".
inline bool isOctahedralFamily(const char* grp) { return grp[0] == 'O'; }
// "CIV" and "DIH" (of the codes the group search yields).
inline bool isLinearGroup(const char* grp) { return grp[1] == 'I' && !sameGroup(grp, group::CI); }
// Writes the three characters of code into grp (no terminator).
inline void setGroup(char* grp, const char* code) {
  grp[0] = code[0];
  grp[1] = code[1];
  grp[2] = code[2];
}

}  // namespace corvin
