// A template with a molecule setup put in place by hand, for calling the fit stage on one chosen
// assignment without the enumeration around it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "align/alignment_fixtures.h"
#include "align/match_run.h"
#include "pharm/pharm_record.h"
#include "support/pharm_fixtures.h"

namespace corvin::test {

// One molecule group: its main centre and its second parts.
struct MolGroup {
  Vec3 xyz;
  std::vector<Vec3> parts;
};

struct FitFixture {
  PharmPtr pharm;
  MatchRun run;

  explicit FitFixture(const std::vector<CfdCenter>& rows, int verbosity = 0) : pharm(makePharm(rows)) {
    EXPECT_NE(pharm, nullptr);
    if (pharm != nullptr) pharm->verbosity = verbosity;
  }

  Pharm& ph() { return *pharm; }

  // Group g takes slot g; the empties follow. The bulk centres (every main centre, then extra) are
  // kept when withBulk is set. The run's arrays get room for every row.
  void setMolecule(const std::vector<MolGroup>& groups, bool withBulk = false, const std::vector<Vec3>& extra = {}) {
    Pharm& p = ph();
    const int nGroups = static_cast<int>(groups.size());
    int rows = nGroups + static_cast<int>(extra.size());
    for (const MolGroup& g : groups) rows += static_cast<int>(g.parts.size());
    p.molCenters = rows;
    p.nSlots = rows;
    p.slots.assign(static_cast<std::size_t>(p.nSlots + 1 + p.nOkToMiss), CfdGroup{});
    for (int g = 0; g < nGroups; ++g) {
      CfdGroup& s = p.slots[static_cast<std::size_t>(g)];
      s.code = 6;
      s.group = g;
      s.row = g;
      s.xyz = groups[static_cast<std::size_t>(g)].xyz;
      s.nParts = static_cast<int>(groups[static_cast<std::size_t>(g)].parts.size());
      for (int k = 0; k < s.nParts; ++k)
        s.partXyz[static_cast<std::size_t>(k)] = groups[static_cast<std::size_t>(g)].parts[static_cast<std::size_t>(k)];
    }
    for (int e = 0; e < p.nOkToMiss; ++e) {
      CfdGroup& s = p.slots[static_cast<std::size_t>(p.nSlots + 1 + e)];
      s.code = static_cast<int>(0x80000000u);
      s.row = -1 - e;
    }
    p.nBulk = 0;
    p.bulkXyz.clear();
    if (withBulk) {
      for (const MolGroup& g : groups) p.bulkXyz.insert(p.bulkXyz.end(), g.xyz.begin(), g.xyz.end());
      for (const Vec3& x : extra) p.bulkXyz.insert(p.bulkXyz.end(), x.begin(), x.end());
      p.nBulk = static_cast<int>(p.bulkXyz.size() / 3);
    }
    p.bulkXyzMoved.assign(p.bulkXyz.size(), 0.0);

    run.sizePointArrays(static_cast<std::size_t>(rows));
    run.fitMode = 3;
  }

  // The group at each position, -1 for an empty (group g stands in slot g); the label as the
  // matcher would build it.
  void assign(const std::vector<int>& groups, const std::string& label = "    0)  0  1  2 > ") {
    run.positionSlots.assign(ph().assignment.size(), -1);
    for (std::size_t p = 0; p < groups.size(); ++p) {
      ph().assignment[p] = groups[p];
      run.positionSlots[p] = groups[p];
    }
    run.assignmentLabel = label;
  }

  // Every kept match, best bin first.
  std::vector<CfdMatch> kept() {
    std::vector<CfdMatch> out;
    for (auto b = ph().bins.rbegin(); b != ph().bins.rend(); ++b) out.insert(out.end(), b->begin(), b->end());
    return out;
  }
};

}  // namespace corvin::test
