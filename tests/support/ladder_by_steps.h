// Test support: the approximate-symmetry ladder of symsearch_ run step by step through the plain
// exports (symaxs_, symtry_, symtryq_, mmnumdof_, tidysym_, prettygroup_), with no state kept between
// the steps, so that symsearch_'s answers can be compared with it. A step counts when its list is
// whole (nothing removed, every column a permutation); more operations count when its columns hold
// every column of the exact group; a group is taken only when it has as many operations as group
// theory gives its code and order and its permutations are closed under products.
#pragma once

#include <string>
#include <vector>

namespace corvin::test {

struct LadderResult {
  int result = 0;  // 1 when a higher group was accepted
  std::string grp, grpA;  // display names
  int nops = 0, nuniq = 0, ndof = 0;
  int nopsA = 0, nuniqA = 0, ndofA = 0;
  int step = 0;  // the accepted step, from 1
  std::vector<double> xyzA;  // the accepted step's symmetrised coordinates, caller's frame
  double rms = 0, dev = 0;
  // The accepted step's raw three-character code, order and permutation table (48 x N), and the
  // exact group's table.
  std::string codeA;
  int norderA = 0;
  std::vector<int> atmpermA, atmperm;
};

LadderResult ladderBySteps(const std::vector<double>& xyz, const std::vector<int>& types);

// Column k (0-based: the images of every atom under operation k + 1) of a permutation table 48 x N.
std::vector<int> column(const std::vector<int>& atmperm, int natoms, int k);

// Operations of the point group of a three-character code and order, from group theory; -1 for the
// linear codes and codes outside the table.
int wholeGroupOrder(const std::string& code, int n);

}  // namespace corvin::test
