/*
 * Points the outputs of symsearch_ at the fields of one record and compares such records.
 */
#include "support/symsearch_outputs.h"

#include <cstring>

#include "corvin/symmetry.h"

namespace corvin::test {

bool SymsearchOutputs::operator==(const SymsearchOutputs& o) const {
  // xyzA compares by value, so 0.0 equals -0.0 there, unlike in rms and dev.
  return result == o.result && std::memcmp(grp, o.grp, 4) == 0 && std::memcmp(grpA, o.grpA, 4) == 0 &&
         nops == o.nops && nuniq == o.nuniq && ndof == o.ndof && nopsA == o.nopsA && nuniqA == o.nuniqA &&
         ndofA == o.ndofA && std::memcmp(&rms, &o.rms, sizeof rms) == 0 &&
         std::memcmp(&dev, &o.dev, sizeof dev) == 0 && xyzA == o.xyzA;
}

int symsearchInto(int n, const int* types, const double* xyz, SymsearchOutputs& s) {
  // Outputs left unwritten keep their prior value: one atom leaves nopsA at -1 in a fresh record.
  s.result = symsearch_(n, types, xyz, s.grp, &s.nops, &s.nuniq, &s.ndof, s.xyzA.data(), s.grpA, &s.nopsA,
                        &s.nuniqA, &s.ndofA, &s.rms, &s.dev);
  return s.result;
}

}  // namespace corvin::test
