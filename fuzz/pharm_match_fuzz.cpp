// getPharm + getCfdMatches (+ the match readers) + releasePharm on arbitrary small templates and
// molecules, with every mode, collision counting and mirror fits, and repeated calls that reuse or
// rebuild the molecule setup. Codes stay within the documented ones and messages within errbuf.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "harness.h"
#include "pharm_rows.h"

namespace {

using corvin::fuzz::FuzzInput;

constexpr int kModes[] = {0, 1, 2, 3, 4, 5, 50, 99, 100, 101, 103, 104, 199, -1, -100, INT32_MAX, INT32_MIN};

int mode(FuzzInput& in) { return kModes[in.pick(0, static_cast<int>(std::size(kModes)) - 1)]; }

bool documentedCode(int code) {
  return code == 0 || code == 7 || code == 8 || code == 9 || code == 10 || code == 12 || code == -1;
}

// Reads kept matches 0 to K - 1 (each must be there) and the indices around them; the assignment is a
// heap block of exactly one int per template row.
void readMatches(const Pharm* pharm, int kept, int nTemplate, bool full) {
  const auto assign = std::make_unique<int[]>(nTemplate);
  const auto rot = std::make_unique<double[]>(16);
  for (int idx : {-1, 0, 1, kept - 1, kept, kept + 1, INT32_MAX, INT32_MIN}) {
    double score = -7.0, dist2 = 0.0, exclVol = 0.0;
    int nMatched = -7, mirror = -7;
    const int code = full ? getAlignRotx3(pharm, idx, &score, &dist2, &nMatched, rot.get(), assign.get(), &exclVol,
                                          &mirror)
                          : getAlignRotx(pharm, idx, &score, &dist2, &nMatched, rot.get(), assign.get());
    FUZZ_CHECK(code == 0 || code == 1);
    if (idx >= 0 && idx < kept) FUZZ_CHECK(code == 0);
    if (idx < 0) FUZZ_CHECK(code == 1);
    if (code == 0) {
      FUZZ_CHECK(!(score < 0.0) && !(score > 1.0));
      if (full) FUZZ_CHECK(mirror == 0 || mirror == 1);
      for (int p = 0; p < nTemplate; ++p) FUZZ_CHECK(assign[p] >= -1);
    }
  }
  FUZZ_CHECK(getAlignRotx3(pharm, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
             (kept > 0 ? 0 : getAlignRotx(pharm, 0, nullptr, nullptr, nullptr, nullptr, nullptr)));
  FUZZ_CHECK(getAlignRotx3(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  FuzzInput in(data, size);
  const int verbosity = in.pick(0, 7) == 0 ? in.pick(1, 5) : 0;
  const int nTemplate = in.pick(1, 5);
  const auto templateRows = corvin::fuzz::centreRows(in, nTemplate);
  const auto errbuf = std::make_unique<char[]>(256);
  Pharm* pharm = getPharm(nTemplate, templateRows.data(), verbosity, errbuf.get());
  if (pharm == nullptr) return 0;

  const int calls = in.pick(1, 3);
  for (int call = 0; call < calls; ++call) {
    const int count = in.pick(0, 6);
    const int n = in.count(count);
    auto molecule = corvin::fuzz::centreRows(in, count);
    // The matcher keeps one slot per group number up to the largest: a group number near INT_MAX asks
    // for gigabytes by design (refused with -1 only when the allocation fails), so keep them below 2^20.
    for (CfdCenter& row : molecule)
      if (row.group > (1 << 20)) row.group &= (1 << 20) - 1;
    const auto rows = std::make_unique<CfdCenter[]>(std::max(count, 1));
    std::copy(molecule.begin(), molecule.end(), rows.get());
    const int m = mode(in);
    const int collisions = in.pick(0, 1), mirror = in.pick(0, 1);
    const bool nullRows = in.pick(0, 15) == 0;
    std::memset(errbuf.get(), 'X', 256);
    int kept = -7;
    const int code = getCfdMatches(pharm, n, nullRows ? nullptr : rows.get(), m, collisions, mirror, &kept,
                                   errbuf.get());
    FUZZ_CHECK(documentedCode(code));
    FUZZ_CHECK(corvin::fuzz::terminatedWithin(errbuf.get(), 256));
    FUZZ_CHECK((code == 0) == (errbuf[0] == '\0'));
    FUZZ_CHECK(kept >= 0);
    if (code == 0) readMatches(pharm, kept, nTemplate, in.pick(0, 1) == 0);
    if (in.pick(0, 3) == 0) FUZZ_CHECK(modPharmRads(pharm, in.real()) == 0);
  }
  FUZZ_CHECK(getCfdMatches(nullptr, 1, templateRows.data(), 0, 0, 0, nullptr, errbuf.get()) == 7);
  FUZZ_CHECK(releasePharm(pharm) == 0);
  return 0;
}
