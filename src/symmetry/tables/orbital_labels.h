// Orbital symmetry labels: the steps getsyml_ (corvin/symmetry.h) labels an orbital with. Values per
// operation are the ratios of an orbital's coefficient at its leading function after and before the
// operation; rounded, they are compared with the rows of the integer character table.
#pragma once

#include "symmetry/tables/character_tables.h"

namespace corvin {

// Degenerate-group table entries (1-based) of the two weight rows of the tetrahedral second chance,
// counted from the "TD " entry.
inline constexpr int kTdWeightRowA = 1;
inline constexpr int kTdWeightRowB = 2;

// v rounded half away from zero; values beyond the int range saturate, NaN gives 0.
int roundHalfAway(double v);

// Rounds v(1..nops) into column i of ichr (int(nops, *)). The third argument is not read.
void nintch_(const int* i, const int* nops, const int* unused, const double* v, int* ichr);

// Class sums of entry (1-based) of table (the degenerate-group table) on v(1..nops): each value is
// added onto the first member of its class, every member takes that total, and each is multiplied
// by its weight.
void clssum_(const int* entry, const int* nops, double* v, const DegenerateGroup* table);

// The entry number (1..29) of degrplist whose name and order equal grp and norder, 0 when none.
int grpidx_(const char* grp, const int* norder, int grp_len);

// Compares column i of ichr with rows 1..nirr of table (int(12, nops), fillchar_'s layout); sets
// label i of labels to irrlabels(r) of the first row r equal in every operation and returns 1, or
// returns 0. The third argument is not read.
int irrmatch_(const int* i, const int* nops, const int* unused, const int* nirr, const int* ichr, const int* table,
              char* labels, const char* irrlabels, int labels_len, int irrlabels_len);

// Second chance for Td, on values v(1..nops) that already hold the class sums of the "TD " entry
// (entry): v(1) := 3 and the "TDa" weights, then from the saved values v(1) := 2 and the "TDb"
// weights (a weight w >= 0 multiplies, w < 0 divides by -w); each attempt is rounded into column i of
// ichr and matched. Returns 1 when a label was set, 0 otherwise; v holds the last attempt.
int tdlabel_(const int* entry, const int* i, const int* nops, double* v, const int* nirr, const int* table,
             const char* irrlabels, int* ichr, char* labels, const DegenerateGroup* degenerate, int irrlabels_len,
             int labels_len);

}  // namespace corvin
