// Partner search of the symmetry routines: for an image point, the lowest-numbered atom of a given
// type whose three coordinates each agree with the point under fuzeq_ (the current symtol).
//
// PartnerIndex answers exactly as the scan over every atom does, in about constant time per query: a
// uniform grid whose cell is at least as wide as the agreement window (|a - b| <= symtol (|a| + |b| + 1)
// / 2 bounds |a - b| by symtol (2|a| + 1) / (2 - symtol)), so a query visits at most three cells per axis.
// Atoms with a non-finite coordinate, queries outside the grid's reach, tolerances of 1 or more and
// small molecules go to the scan.
#pragma once

#include <cstdint>
#include <vector>

namespace corvin {

// The lowest 0-based atom index of the given type agreeing with p, or -1.
int firstPartnerByScan(int n, const int* types, const double* xyz, const double* p, int type);

class PartnerIndex {
 public:
  // Indexes n atoms of xyz under the current symtol; symtol must not change while the index is used.
  // Never throws: without memory for the grid every query scans.
  PartnerIndex(int n, const int* types, const double* xyz);

  int firstPartner(const double* p, int type) const;

 private:
  struct Cell {
    std::int64_t x, y, z;
    int begin, end;  // range in atoms_
  };

  void build();
  const Cell* findCell(std::int64_t x, std::int64_t y, std::int64_t z) const;
  double window(double c) const;

  int n_;
  const int* types_;
  const double* xyz_;
  double tol_;
  double cell_ = 0.0;
  bool indexed_ = false;
  std::vector<int> atoms_;      // regular atoms, grouped by cell, ascending within a cell
  std::vector<int> irregular_;  // atoms with a non-finite coordinate, ascending
  std::vector<Cell> cells_;     // open-addressing table, empty slots have begin == end == 0 and x == kEmpty
  std::uint64_t mask_ = 0;
};

}  // namespace corvin
