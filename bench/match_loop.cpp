/*
 * Makes one template handle, reuses it for every timed call and releases it after the loop. A
 * refused matching leaves by break so that the release still runs, and the function then returns
 * true.
 */
#include "match_loop.h"

namespace corvin::bench {

bool timeMatching(benchmark::State& state, const std::vector<CfdCenter>& tmpl, const std::vector<CfdCenter>& mol,
                  int& kept) {
  char errbuf[256];
  Pharm* pharm = getPharm(static_cast<int>(tmpl.size()), tmpl.data(), 0, errbuf);
  if (pharm == nullptr) {
    state.SkipWithError(errbuf);
    return false;
  }
  const int nRows = static_cast<int>(mol.size());
  for (auto _ : state) {
    const int code = getCfdMatches(pharm, nRows, mol.data(), 4, 0, 1, &kept, errbuf);
    if (code != 0) {
      state.SkipWithError(errbuf);
      break;
    }
    benchmark::DoNotOptimize(kept);
  }
  releasePharm(pharm);
  return true;
}

}  // namespace corvin::bench
