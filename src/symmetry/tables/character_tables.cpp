/*
 * Finds the stored character table for a group code and order and copies it into the arrays of a
 * Fortran caller. chtabl_ serves the real-valued tables and fillchar_ the integer ones. Both
 * search through findTable(), copy the irrep labels with cplabl_() and report the outcome in lok,
 * which the caller has to test before reading the other outputs.
 */
#include "symmetry/tables/character_tables.h"

#include "export.h"
#include "fortran/blas.h"
#include "symmetry/primitives/conventions.h"

namespace corvin {
namespace {

template <typename Table, std::size_t N>
const Table* findTable(const std::array<Table, N>& tables, const char* grp, int norder) {
  // The first match wins, so an entry with anyOrder set answers whatever norder is, unless an
  // earlier entry matches.
  for (const Table& t : tables)
    if (sameGroup(grp, t.code) && (t.anyOrder || t.norder == norder)) return &t;
  return nullptr;
}

}  // namespace

const RealCharacterTable* findRealCharacterTable(const char* grp, int norder) {
  return findTable(kRealCharacterTables, grp, norder);
}

const IntegerCharacterTable* findIntegerCharacterTable(const char* grp, int norder) {
  return findTable(kIntegerCharacterTables, grp, norder);
}

void cplabl_(const int* n, const char* src, char* dst, int /*src_len*/, int /*dst_len*/) {
  for (int i = 0; i < *n; ++i)
    for (int c = 0; c < kLabelLength; ++c) dst[kLabelLength * i + c] = src[kLabelLength * i + c];
}

}  // namespace corvin

CORVIN_EXPORT void chtabl_(const char* grp, const int* norder, int* lok, int* nirr, int* nrow, int* icplx,
                           char* labels, double* chartab, int /*grp_len*/, int /*labels_len*/) {
  using namespace corvin;
  const RealCharacterTable* t = findRealCharacterTable(grp, *norder);
  if (t == nullptr) {
    *lok = kLogicalFalse;
    return;
  }
  *icplx = t->icplx;
  *nirr = t->nirr;
  *nrow = t->nrow;
  const int count = t->nrow * t->order;
  const int one = 1;
  dcopy_(&count, t->values, &one, chartab, &one);
  cplabl_(&t->nirr, t->labels, labels, kLabelLength * t->nirr, kLabelLength * t->nirr);
  *lok = t->usable ? kLogicalTrue : kLogicalFalse;
}

CORVIN_EXPORT void fillchar_(const char* grp, const int* norder, const int* nops, int* lok, int* nirr,
                             char* labels, int* ichartab, int /*grp_len*/, int /*labels_len*/) {
  using namespace corvin;
  const IntegerCharacterTable* t = findIntegerCharacterTable(grp, *norder);
  // The rows have one entry per operation of the group: a column count outside 0..order would
  // read past them.
  if (t == nullptr || *nops < 0 || *nops > t->order) {
    *lok = kLogicalFalse;
    return;
  }
  *nirr = t->nirr;
  cplabl_(&t->nirr, t->labels, labels, kLabelLength * t->nirr, kLabelLength * kIntegerTableRows);
  // Stored rows are contiguous with t->order entries each, while ichartab is column-major with
  // kIntegerTableRows slots per column. With order 6, entry r = 1, k = 2 moves from index 8 to 1 +
  // 2 * kIntegerTableRows; slots from nirr on keep their old contents.
  for (int r = 0; r < t->nirr; ++r)
    for (int k = 0; k < *nops; ++k) ichartab[r + kIntegerTableRows * k] = t->rows[r * t->order + k];
  *lok = kLogicalTrue;
}
