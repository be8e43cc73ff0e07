// Excluded-volume clashes of the matcher's moved bulk centres.
#include <cstddef>

#include "align/alignment.h"

namespace corvin {

// Every point is tested against every volume, so the cost grows as nPts times nVol, and a point
// inside three volumes adds three.
void countExclClashes(int nPts, const double* pts, const double* ptRad, int nVol, const double* volXyz,
                      const double* volRad, int /*unused*/, double* out, int /*unused2*/, int /*unused3*/) {
  long long clashes = 0;
  for (int i = 0; i < nPts; ++i) {
    const double* p = pts + 3 * static_cast<std::size_t>(i);
    const double r = ptRad != nullptr ? ptRad[i] : 1.0;
    for (int j = 0; j < nVol; ++j) {
      const double* v = volXyz + 3 * static_cast<std::size_t>(j);
      const double dx = p[0] - v[0], dy = p[1] - v[1], dz = p[2] - v[2];
      const double reach = volRad[j] + r;
      // Exact contact is no clash: radii 1.5 and 1.0 clash at distance 2.4 but not at 2.5.
      if (dx * dx + dy * dy + dz * dz < reach * reach) ++clashes;
    }
  }
  *out = static_cast<double>(clashes);
}

}  // namespace corvin
