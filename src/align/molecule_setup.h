// The molecule setup of a matching: one slot per molecule group, the candidates of every type
// set, the row map and the bulk centres, kept in the template record between calls.
#pragma once

#include "corvin/pharm.h"
#include "pharm/pharm_record.h"

namespace corvin {

// Results of getCfdMatches besides the matcher's own.
inline constexpr int kSetupOk = 0;
inline constexpr int kSetupNoTemplate = 7;     // no template (no set, NULL handle); too many second parts
inline constexpr int kSetupBadCenters = 8;     // bad group number, no molecule rows; check-only: too few candidates
inline constexpr int kSetupGroupReused = 9;    // two main centres of one group fit a set
inline constexpr int kSetupStale = 12;         // no setup, or a row count other than the setup's
inline constexpr int kSetupException = -1;     // a standard exception (no memory among them)

// Rebuilds the setup from the rows: releases the previous one, claims one slot per group (slots
// numbered in the order of the claiming rows, whatever the group numbers) for the first main centre
// that fits a set, attaches second parts (at most 8 per group), adds one empty slot per OK_TO_MISS
// position, keeps every row's code and group, and prints the setup report when verbosity is not 0
// (one line per centre from 3 up). Bulk centres are kept when the template has excluded volumes or
// checkCollisions is set. Returns 0, 7, 8 or 9; errbuf holds the message.
int buildMoleculeSetup(Pharm& pharm, int nRows, const CfdCenter* rows, char* errbuf);

// Whether the rows carry, row by row, the codes and groups the setup was built from. A different
// row count is not compared here: the setup then does not fit (loadMoleculePositions says 12).
bool setupRowsDiffer(const Pharm& pharm, int nRows, const CfdCenter* rows);

// Check-only: every set needs as many candidates as it has positions; puts the digits of each set
// at its first selection. Returns 0 or 8 (message in errbuf).
int checkSetupCandidates(Pharm& pharm, char* errbuf);

// Copies this call's positions into the slots and bulk centres through the row map (codes and
// groups are not read again). Returns 0, or 12 when there is no setup or nRows differs from it.
int loadMoleculePositions(Pharm& pharm, int nRows, const CfdCenter* rows, char* errbuf);

// Marks the pairs of real hydrophobe candidates closer than the template's gap in hphobeClose;
// leaves it empty when no pair is marked or the set has no more candidates than positions.
void markCloseHydrophobes(Pharm& pharm);

}  // namespace corvin
