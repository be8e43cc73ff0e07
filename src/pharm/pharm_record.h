// The pharmacophore template record behind the host's Pharm handle, with the records it shares
// with the matcher. It carries three layers:
//   - the template, built once by getPharm (template_build.cpp);
//   - the molecule setup, built by getCfdMatches and kept from one matching call to the next;
//   - the matcher's scratch and its kept matches, read back by the match readers.
// An owned array that is not allocated is an empty vector. The record owns everything it refers
// to; nothing in it points into the caller's memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "corvin/pharm.h"
#include "vec3.h"

namespace corvin {

// Second parts a centre (or a molecule group) can carry.
inline constexpr int kMaxParts = 8;

// One group of a molecule as the matcher sees it (a slot).
struct CfdGroup {
  // 0x80000000 for an empty slot (a placeholder for a missing optional centre), else the CFD code
  // of the molecule centre that owns the slot (0 while nothing is filled in).
  std::int32_t code = 0;
  // Group number; -1 for an empty slot (and for a template position not yet filled).
  std::int32_t group = -1;
  // 0-based row of the main centre; for an empty slot -1, -2, ... counted within its set.
  std::int32_t row = 0;
  // Position of the main centre.
  Vec3 xyz{};
  // Second parts attached, 0 to kMaxParts.
  std::int32_t nParts = 0;
  // Positions of the second parts, in row order.
  std::array<Vec3, kMaxParts> partXyz{};
  // 0-based caller rows of the second parts; filled only in a TemplateCenter.
  std::array<std::int32_t, kMaxParts> partRow{};
};

// One template position: the fields of a slot and the template's radii, weights and priorities.
struct TemplateCenter : CfdGroup {
  // Radius of the centre (scaled by modPharmRads).
  double radius = 0.0;
  // Weight; a row weight of 0 or less is stored as 1.0.
  double weight = 0.0;
  // Priority of the centre, 0 to 4.
  std::int32_t priority = 0;
  // Radii of the second parts (scaled by modPharmRads).
  std::array<double, kMaxParts> partRadius{};
  // Weights of the second parts, exactly as given.
  std::array<double, kMaxParts> partWeight{};
  // The priority shared by all second parts of the position.
  std::int32_t partPriority = 0;
};

// One kept match.
struct CfdMatch {
  double score = 0.0;         // 0 to 1
  double dist2 = 0.0;         // quadratic fit value ("Dist^2")
  std::int32_t nMatched = 0;  // matched count; also the index of the bin that holds the match
  std::int32_t nKept = 0;     // positions kept by the distance rules, -1 when they were not applied
  RotxMatrix rotx{};          // carries the molecule (x negated when mirror is 1) onto the template
  std::vector<std::int32_t> assign;  // nRows entries: entry p < nCenters is the group at position p, -1 an empty
  double exclVol = 0.0;       // excluded-volume value
  std::int32_t mirror = 0;    // 0 for the molecule as given, 1 for its mirror image
};

// What the molecule setup took from one of the rows it was built from: a later call reuses the
// setup only for rows that carry the same code and group.
struct RowIdentity {
  std::int32_t code = 0;
  std::int32_t group = 0;
  bool operator==(const RowIdentity& o) const { return code == o.code && group == o.group; }
};

// Where a molecule row went in the setup; -1 where unused.
struct RowMapEntry {
  std::int32_t bulk = -1;  // index among the bulk centres
  std::int32_t slot = -1;  // slot of the row's group
  std::int32_t part = -1;  // 0 for the main centre, k for the k-th second part (1-based)
};

}  // namespace corvin

// The record behind the handle. N stands for nCenters; N x N matrices are row-major, cell (i, j)
// at index i * N + j.
struct Pharm {
  // ---- template (getPharm) ----
  std::int32_t nRows = 0;      // rows given to getPharm, of all kinds
  std::int32_t nCenters = 0;   // N, the template positions (main centres only)
  std::int32_t nSets = 0;      // type sets (main centres grouped by exact code)
  std::int32_t nMustFit = 0;   // centres with priority 1 (MUST_FIT)
  std::int32_t nOwners = 0;    // positions that own second parts
  std::int32_t nOkToMiss = 0;  // centres with priority 4 (OK_TO_MISS)
  std::int32_t setupMode = -1;  // matching mode of the current molecule setup; -1 when there is none

  // The positions in set order. Set s occupies setFirst[s] .. setLast[s] (inclusive), the sets
  // follow each other without gaps and every position carries its set's code; within a set of two
  // or more positions the MUST_FIT ones come first.
  std::vector<corvin::TemplateCenter> centers;
  std::vector<std::int32_t> setFirst;
  std::vector<std::int32_t> setLast;

  std::int32_t hphobeSet = -1;  // set with code HPHOBE (0x8000FF00) when it has 2+ positions, else -1
  double hphobeGap2 = 0.0;      // squared hydrophobe gap, 0.0 when there is none

  std::int32_t nExcl = 0;       // excluded volumes
  std::vector<double> exclXyz;  // their centres, 3 per volume, in row order
  std::vector<double> exclRad;  // their radii (never scaled)

  // Pair distance windows: for i < j, cell (i, j) holds the window in angstrom and cell (j, i) its
  // square; the diagonal is not used. Computed from the radii given to getPharm.
  std::vector<double> distMin;
  std::vector<double> distMax;
  std::vector<char> mustPair;  // 1 where both positions are MUST_FIT; symmetric

  // Scratch of the distance-rule check.
  std::vector<char> ruleFlags;                 // N marks: positions to re-test
  std::vector<char> violations;                // N x N violation cache
  std::vector<char> violationsSaved;           // N x N working copy of violations
  std::vector<std::int32_t> violationCount;    // N violations per position

  // Level-1 odometer: per position the index of its candidate in its set's list (nRows entries);
  // a first digit of -1 marks a set whose selection is unset.
  std::vector<std::int32_t> digits;
  // The digits of set s, starting at its first position.
  std::int32_t* setDigits(std::int32_t s) { return digits.data() + setFirst[static_cast<std::size_t>(s)]; }
  // Molecule group placed at each position, -1 for an empty (nRows entries).
  std::vector<std::int32_t> assignment;

  // Owner tables, in position order (empty without owners).
  std::int32_t nPartsTotal = 0;               // sum of nParts over the owners
  std::vector<std::int32_t> ownerCenter;      // position of each owner, ascending
  std::vector<std::int32_t> ownerPartStart;   // nOwners + 1 prefix sums of the part counts
  std::vector<std::int32_t> partDigits;       // level-2 odometer digits, owner k's from ownerPartStart[k]
  std::vector<std::int32_t> partsNeeded;      // nParts of each owner
  std::vector<std::int32_t> partsAvail;       // parts the assigned molecule group offers

  // ---- molecule setup (getCfdMatches) ----
  std::int32_t keepLevels = 2;       // a match is kept when its count exceeds the best count minus this
  std::int32_t checkCollisions = 0;  // 1 when internal collisions are counted
  std::int32_t tryMirror = 0;        // nonzero when the mirror image is fitted too
  std::int32_t molCenters = 0;       // molecule rows of the current setup
  std::vector<corvin::RowIdentity> setupRows;  // code and group of every row the setup was built from
  std::int64_t setupReuses = 0;      // matching calls that reused the setup instead of rebuilding it
  std::int32_t nSlots = 0;           // slots of molecule groups, one per claimed group
  std::vector<std::int32_t> candCount;  // candidates of each set
  // Slots 0 .. nSlots - 1 hold the claimed molecule groups in the order their main centres come
  // in the rows (whatever their group numbers); the nOkToMiss empties follow.
  std::vector<corvin::CfdGroup> slots;
  // Per set, the indices into slots of the groups that may stand at its positions: the fitting
  // main centres in row order, then the set's empty slots in position order.
  std::vector<std::vector<std::int32_t>> candidates;
  std::vector<corvin::RowMapEntry> centerMap;  // one entry per molecule row
  // m x m marks ('x') of hydrophobe candidates closer than the gap, m = candCount[hphobeSet];
  // empty when no pair is marked.
  std::vector<char> hphobeClose;
  std::int32_t nBulk = 0;            // molecule centres kept for collision and excluded-volume checks
  std::vector<double> bulkXyz;       // the bulk centres as given, 3 per centre
  std::vector<double> bulkXyzMoved;  // the bulk centres after a match's transform

  // ---- kept matches ----
  std::int32_t bestMatched = 0;  // highest matched count among the matches of the last matching
  // 2 x nRows + 1 bins: bin b holds the kept matches whose matched count is b, in the order found.
  std::vector<std::vector<corvin::CfdMatch>> bins;

  std::int32_t verbosity = 0;  // verbosity given to getPharm; governs every report of the family
};

namespace corvin {

// Bit of destroyPharm's flags: release the record itself as well.
inline constexpr int kReleaseRecord = 1;

// Releases the molecule setup (candidates, slots, row map, kept rows, hydrophobe marks, bulk
// centres) and sets molCenters and nBulk to 0.
void releaseMoleculeSetup(Pharm& pharm);

// Releases every owned array of the record, kept matches included, and with kReleaseRecord in
// flags the record itself (which must then come from getPharm). A half-built record is released
// the same way. NULL does nothing.
void destroyPharm(Pharm* pharm, int flags);

}  // namespace corvin
