// Readers of the matches kept by the last matching: bin of the highest matched count first, in the
// order kept within a bin.
#include <algorithm>
#include <cstddef>

#include "corvin/pharm.h"
#include "export.h"
#include "pharm/pharm_record.h"

namespace corvin {
namespace {

// Returned by the readers when the index has no match; the output arguments are then left
// unwritten.
constexpr int kNoMatch = 1;

// The match at index idx, or NULL.
const CfdMatch* matchAt(const Pharm* pharm, int idx) {
  if (pharm == nullptr || idx < 0 || pharm->bestMatched < 0 || pharm->bins.empty()) return nullptr;
  // bestMatched may lie beyond the last bin, so the walk starts at whichever is lower.
  const int top = std::min(pharm->bestMatched, static_cast<int>(pharm->bins.size()) - 1);
  std::size_t rest = static_cast<std::size_t>(idx);
  // With 2 matches in the top bin and 4 in the next, idx 3 leaves rest 1, the second match of the
  // lower bin. The pointer refers into the bin and holds until the bins change.
  for (int b = top; b >= 0; --b) {
    const auto& bin = pharm->bins[static_cast<std::size_t>(b)];
    if (rest < bin.size()) return &bin[rest];
    rest -= bin.size();
  }
  return nullptr;
}

// A NULL output is skipped. rot must hold 16 doubles and assign nRows ints; when the match stores
// fewer entries, the tail of assign is not written.
void copyFirstFive(const Pharm* pharm, const CfdMatch& m, double* score, double* dist2, int* nMatched, double* rot,
                   int* assign) {
  if (score != nullptr) *score = m.score;
  if (dist2 != nullptr) *dist2 = m.dist2;
  if (nMatched != nullptr) *nMatched = m.nMatched;
  if (rot != nullptr) std::copy(m.rotx.m, m.rotx.m + 16, rot);
  if (assign != nullptr) {
    const std::size_t count = std::min(m.assign.size(), static_cast<std::size_t>(std::max(pharm->nRows, 0)));
    std::copy(m.assign.begin(), m.assign.begin() + static_cast<std::ptrdiff_t>(count), assign);
  }
}

}  // namespace
}  // namespace corvin

CORVIN_EXPORT int getAlignRotx3(const Pharm* pharm, int idx, double* score, double* dist2, int* nMatched,
                                double* rot, int* assign, double* exclVol, int* mirror) {
  const corvin::CfdMatch* m = corvin::matchAt(pharm, idx);
  if (m == nullptr) return corvin::kNoMatch;
  corvin::copyFirstFive(pharm, *m, score, dist2, nMatched, rot, assign);
  if (exclVol != nullptr) *exclVol = m->exclVol;
  if (mirror != nullptr) *mirror = m->mirror;
  return 0;
}

// This form does not report the mirror flag, so callers that allow mirrored fits need
// getAlignRotx3 to tell them apart.
CORVIN_EXPORT int getAlignRotx(const Pharm* pharm, int idx, double* score, double* dist2, int* nMatched,
                               double* rot, int* assign) {
  const corvin::CfdMatch* m = corvin::matchAt(pharm, idx);
  if (m == nullptr) return corvin::kNoMatch;
  corvin::copyFirstFive(pharm, *m, score, dist2, nMatched, rot, assign);
  return 0;
}
