// Destruction of template records and the scaling of their radii.
#include "pharm/pharm_record.h"

#include <cmath>
#include <exception>
#include <memory>

#include "export.h"
#include "pharm/cfd_codes.h"

namespace corvin {
namespace {

// Gives the storage back, not only the elements.
template <typename T>
void release(std::vector<T>& v) {
  // The temporary takes over the old buffer and frees it at the end of this statement; clear()
  // would keep the capacity.
  std::vector<T>().swap(v);
}

}  // namespace

// Leaves the template arrays and the kept matches in bins alone, so the template outlives its
// molecule setup.
void releaseMoleculeSetup(Pharm& p) {
  p.molCenters = 0;
  release(p.setupRows);
  release(p.candCount);
  release(p.slots);
  release(p.candidates);
  release(p.hphobeClose);
  release(p.bulkXyzMoved);
  release(p.bulkXyz);
  p.nBulk = 0;
  release(p.centerMap);
}

void destroyPharm(Pharm* pharm, int flags) {
  if (pharm == nullptr) return;
  Pharm& p = *pharm;
  releaseMoleculeSetup(p);

  release(p.centers);
  release(p.setFirst);
  release(p.setLast);
  release(p.exclXyz);
  release(p.exclRad);
  release(p.distMin);
  release(p.distMax);
  release(p.mustPair);
  release(p.ruleFlags);
  release(p.violations);
  release(p.violationsSaved);
  release(p.violationCount);
  release(p.digits);
  release(p.assignment);
  release(p.ownerCenter);
  release(p.ownerPartStart);
  release(p.partDigits);
  release(p.partsNeeded);
  release(p.partsAvail);
  release(p.bins);  // each kept match owns its assign array

  // The owner deletes the record as this statement ends, so it must stay the last step: p and
  // pharm dangle afterwards.
  if (flags & kReleaseRecord) std::unique_ptr<Pharm> owner(pharm);
}

}  // namespace corvin

// Factors accumulate over calls: a radius of 1.0 scaled twice by 1.5 ends at 2.25. distMin and
// distMax are not recomputed here. A refused factor also returns 0.
CORVIN_EXPORT int modPharmRads(Pharm* pharm, double factor) {
  // destroyPharm without kReleaseRecord empties centers but leaves nSets as it was, so the test on
  // centers keeps the loop off released arrays.
  if (pharm == nullptr || pharm->centers.empty() || pharm->nSets <= 0) return 0;
  // A zero, negative or non-finite factor would leave radii that no fit can use.
  if (!std::isfinite(factor) || !(factor > 0.0)) return 0;
  for (std::int32_t s = 0; s < pharm->nSets; ++s) {
    const std::int32_t first = pharm->setFirst[static_cast<std::size_t>(s)];
    const std::int32_t last = pharm->setLast[static_cast<std::size_t>(s)];
    if (first > last) continue;
    // The positions of a set share one code, so the first decides for the whole set.
    const std::int32_t code = pharm->centers[static_cast<std::size_t>(first)].code;
    if (corvin::isUnusedCode(code) || code == corvin::kEmptyCode) continue;
    for (std::int32_t k = first; k <= last; ++k) {
      corvin::TemplateCenter& c = pharm->centers[static_cast<std::size_t>(k)];
      c.radius = c.radius * factor;
      for (std::int32_t j = 0; j < c.nParts; ++j) c.partRadius[static_cast<std::size_t>(j)] *= factor;
    }
  }
  return 0;
}

CORVIN_EXPORT int releasePharm(Pharm* pharm) {
  // Keeps a standard exception from crossing the C interface, turning it into 1; a NULL handle
  // gives 0.
  try {
    corvin::destroyPharm(pharm, corvin::kReleaseRecord);
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}
