// getCfdMatches: the mode, the molecule setup (kept while the mode and the rows' codes and groups
// stay), the check-only form, the per-call positions, and the enumeration matcher.
#include "align/cfd_matches.h"

#include <exception>

#include "align/assignment_fit.h"
#include "align/match_modes.h"
#include "align/matcher.h"
#include "align/molecule_setup.h"
#include "export.h"
#include "output/channel.h"
#include "pharm/error_text.h"

namespace corvin {

int matchCfdCenters(Pharm* pharm, int nRows, const CfdCenter* rows, int mode, int checkCollisions, int mirror,
                    int* nMatches, char* errbuf, const FitStage& fit) {
  clearMessage(errbuf);
  if (nMatches != nullptr) *nMatches = 0;
  if (pharm == nullptr) {
    writeMessage(errbuf, "No pharmacaphore template (NULL handle)");
    return kSetupNoTemplate;
  }
  if (nRows <= 0 || rows == nullptr) {
    writeMessage(errbuf, "No molecule centers (%d rows%s)", nRows, rows == nullptr ? ", NULL array" : "");
    return kSetupBadCenters;
  }

  Pharm& p = *pharm;
  try {
    p.checkCollisions = checkCollisions != 0 ? 1 : 0;
    const bool checkOnly = mode >= kCheckOnlyMode;
    if (checkOnly) mode -= kCheckOnlyMode;
    if (mode == 0) mode = 4;
    // A setup is rebuilt for a new mode, after a failed rebuild, for rows whose codes or groups
    // differ from those it was built from (another molecule), and when collisions are to be
    // counted but the setup kept no bulk centres (they would all count as 0).
    const bool rebuild = mode != p.setupMode || p.setupMode == -1 || setupRowsDiffer(p, nRows, rows) ||
                         (p.checkCollisions == 1 && p.bulkXyz.empty());
    const MatchSettings settings = matchSettings(mode, p.nMustFit, p.nCenters);
    p.keepLevels = settings.keepLevels;

    if (rebuild) {
      p.setupMode = -1;
      const int rc = buildMoleculeSetup(p, nRows, rows, errbuf);
      if (rc != kSetupOk) return rc;
      p.setupMode = mode;
      if (checkOnly) return checkSetupCandidates(p, errbuf);
    } else {
      ++p.setupReuses;
    }

    const int rc = loadMoleculePositions(p, nRows, rows, errbuf);
    if (rc != kSetupOk) return rc;
    markCloseHydrophobes(p);
    const int hphobeExclusion = p.hphobeClose.empty() ? 0 : settings.hphobeExclusion;
    p.tryMirror = mirror;
    const int result = findCfdMatches(p, nMatches, settings.prefitBase, hphobeExclusion, settings.fitMode,
                                      settings.minRulePositions, errbuf, fit);
    if (p.verbosity != 0) alignOutput("\n");
    return result;
  } catch (const std::exception&) {
    if (errbuf != nullptr && errbuf[0] == '\0') writeMessage(errbuf, "Unexpected exception [A]");
    return kSetupException;
  }
}

}  // namespace corvin

CORVIN_EXPORT int getCfdMatches(Pharm* pharm, int nRows, const CfdCenter* rows, int mode, int checkCollisions,
                                int mirror, int* nMatches, char* errbuf) {
  return corvin::matchCfdCenters(pharm, nRows, rows, mode, checkCollisions, mirror, nMatches, errbuf,
                                 corvin::FitStage{corvin::fitAssignment});
}
