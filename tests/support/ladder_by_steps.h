// Test support: the approximate-symmetry ladder of symsearch_ run step by step through the plain
// exports (symtry_, symtryq_, mmnumdof_, tidysym_, prettygroup_), with no state kept between the
// steps, so that symsearch_'s answers can be compared with it.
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
};

LadderResult ladderBySteps(const std::vector<double>& xyz, const std::vector<int>& types);

}  // namespace corvin::test
