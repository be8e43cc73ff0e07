// Character tables of the point groups, one column per operation in the order in which the
// operation builder lists the group's operations. chtabl_ and fillchar_ (corvin/symmetry.h) hand
// them out; the orbital labels read degrplist.
#pragma once

#include <array>

#include "corvin/symmetry.h"
#include "symmetry/operation_table.h"  // kMaxOps

namespace corvin {

constexpr int kLabelLength = 3;         // an irrep label: three characters, blank-padded
constexpr int kIntegerTableRows = 12;   // leading dimension of fillchar_'s table

// A real table: rows 1..nirr hold the characters, then two rows per two-dimensional irrep (in
// label order) hold the elements (1,1) and (2,1) of its representation matrices.
struct RealCharacterTable {
  char code[4];          // group code, three characters
  int norder;            // principal order that selects it
  bool anyOrder;         // the code selects it whatever the order
  int order;             // operations, columns
  int nirr;
  int nrow;
  int icplx;             // 1: the two-dimensional irreps are complex-conjugate pairs
  bool usable;           // false: handed out with lok 0
  const char* labels;    // nirr labels, upper case
  const double* values;  // nrow x order, column-major
};

// An integer table: the characters rounded to the nearest integer.
struct IntegerCharacterTable {
  char code[4];
  int norder;
  bool anyOrder;
  int order;
  int nirr;
  const char* labels;  // nirr labels, mixed case
  const int* rows;     // nirr x order, one irrep after the other
};

// One entry of the degenerate-group table of the orbital labels: for each operation position
// (the first `order` places are meaningful) the position of the first member of its real class
// (conjugacy class joined with that of the inverse) and a weight: 2 for an operation alone in its
// real class, 1 otherwise. The "TD " weights are 2 at E and the three half turns; the rows "TDa"
// and "TDb" are not groups: only their weights are read, a negative weight -m meaning divide by m.
struct DegenerateGroup {
  char name[4];
  int order;
  std::array<int, kMaxOps> classMap;
  std::array<int, kMaxOps> weight;
};

extern const std::array<RealCharacterTable, 13> kRealCharacterTables;
extern const std::array<IntegerCharacterTable, 38> kIntegerCharacterTables;
extern const std::array<DegenerateGroup, 29> degrplist;

// The stored table of the three-character code grp with order norder, nullptr when none.
const RealCharacterTable* findRealCharacterTable(const char* grp, int norder);
const IntegerCharacterTable* findIntegerCharacterTable(const char* grp, int norder);

// Copies *n labels of three characters from src to dst, label by label; *n <= 0 copies nothing.
// The hidden lengths are not read.
void cplabl_(const int* n, const char* src, char* dst, int src_len, int dst_len);

}  // namespace corvin
