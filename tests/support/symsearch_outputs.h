// Test support for symsearch_: every output it writes, read back in one record.
#pragma once

#include <vector>

namespace corvin::test {

struct SymsearchOutputs {
  int result = -1;
  char grp[4] = "???";
  char grpA[4] = "???";
  int nops = -1, nuniq = -1, ndof = -1, nopsA = -1, nuniqA = -1, ndofA = -1;
  double rms = -1, dev = -1;
  std::vector<double> xyzA;  // sized by the caller: 3 per atom

  // Bit for bit, the deviations included.
  bool operator==(const SymsearchOutputs& o) const;
};

// symsearch_ on n atoms into s (s.xyzA already sized); the result also goes to s.result.
int symsearchInto(int n, const int* types, const double* xyz, SymsearchOutputs& s);

}  // namespace corvin::test
