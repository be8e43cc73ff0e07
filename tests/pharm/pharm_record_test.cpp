/*
 * Checks what can happen to a finished template record: its radii are rescaled, or it is torn
 * down. fullTemplate supplies rows that give the record parts, a hydrophobe gap and an excluded
 * volume, so each test has data that could wrongly change or leak. radiiOf takes snapshots for
 * comparing before and after, and addSetupAndMatches fills the layers that construction leaves
 * empty. Teardown is tried on new, filled, emptied and half-built records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "pharm/cfd_codes.h"
#include "pharm/pharm_record.h"
#include "pharm/template_build.h"
#include "support/pharm_fixtures.h"

namespace corvin {
namespace {

using namespace test::cfd;

using test::centerRow;
using test::makePharm;


// Acceptor with two lone pairs, three hydrophobes with a gap, an excluded volume.
std::vector<CfdCenter> fullTemplate() {
  return {centerRow(kHBA, 1, 0, 0, 0, 1.5, 2, 1),       centerRow(kLonePair, 1, 1, 0, 0, 0.5, 0.5, 4),
          centerRow(kLonePair, 1, 0, 1, 0, 0.7, 0.5, 4), centerRow(kHphobe, 2, 5, 0, 0, 1.0),
          centerRow(kHphobe, 3, 0, 8, 0, 1.2),           centerRow(kHphobe, 4, 0, 0, 9, 0.8),
          centerRow(kExcl, 0, 3, 3, 3, 2.0)};
}

struct Radii {
  std::vector<double> centers, parts;
};

// Copies every part slot up to kMaxParts, including those beyond nParts, so a change to an unused
// slot shows up in the comparison too.
Radii radiiOf(const Pharm& p) {
  Radii r;
  for (const TemplateCenter& t : p.centers) {
    r.centers.push_back(t.radius);
    for (int k = 0; k < kMaxParts; ++k) r.parts.push_back(t.partRadius[k]);
  }
  return r;
}

TEST(ModPharmRads, ScalesCentreAndPartRadiiOnly) {
  auto p = makePharm(fullTemplate());
  ASSERT_TRUE(p);
  const Radii before = radiiOf(*p);
  const std::vector<double> exclRad = p->exclRad, distMin = p->distMin, distMax = p->distMax;
  const double gap2 = p->hphobeGap2;
  // The hydrophobes must be clear of each other here; with a gap of zero, the later check that
  // rescaling leaves the gap alone would prove nothing.
  ASSERT_GT(gap2, 0.0);

  EXPECT_EQ(modPharmRads(p.get(), 1.0), 0);
  EXPECT_EQ(radiiOf(*p).centers, before.centers);
  EXPECT_EQ(radiiOf(*p).parts, before.parts);

  EXPECT_EQ(modPharmRads(p.get(), 0.5), 0);
  const Radii half = radiiOf(*p);
  // Exact comparison is sound because multiplying by 0.5 or 2 changes only the exponent of these
  // values and rounds nothing.
  for (std::size_t i = 0; i < before.centers.size(); ++i) EXPECT_EQ(half.centers[i], before.centers[i] * 0.5);
  for (std::size_t i = 0; i < before.parts.size(); ++i) EXPECT_EQ(half.parts[i], before.parts[i] * 0.5);
  EXPECT_EQ(p->centers[0].partRadius[1], 0.35);
  // The windows, the hydrophobe gap and the excluded volumes keep the radii given at construction.
  EXPECT_EQ(p->exclRad, exclRad);
  EXPECT_EQ(p->distMin, distMin);
  EXPECT_EQ(p->distMax, distMax);
  EXPECT_EQ(p->hphobeGap2, gap2);

  // Every call multiplies again.
  EXPECT_EQ(modPharmRads(p.get(), 2.0), 0);
  EXPECT_EQ(modPharmRads(p.get(), 2.0), 0);
  // The factors accumulate from the halved state: 0.5 x 2 x 2 gives twice the radii at
  // construction.
  for (std::size_t i = 0; i < before.centers.size(); ++i) EXPECT_EQ(radiiOf(*p).centers[i], before.centers[i] * 2.0);
}

TEST(ModPharmRads, RefusesFactorsThatLeaveNoUsableRadius) {
  auto p = makePharm(fullTemplate());
  ASSERT_TRUE(p);
  const Radii before = radiiOf(*p);
  for (double factor : {0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(factor);
    // The return value is 0 for accepted and refused factors alike, so only the unchanged radii
    // show that the factor was refused.
    EXPECT_EQ(modPharmRads(p.get(), factor), 0);
    EXPECT_EQ(radiiOf(*p).centers, before.centers);
    EXPECT_EQ(radiiOf(*p).parts, before.parts);
  }
  EXPECT_EQ(modPharmRads(nullptr, 2.0), 0);
}

// Fills the molecule-setup and result layers the way a matching would, so that destruction has
// everything to release.
void addSetupAndMatches(Pharm& p) {
  p.setupMode = 4;
  p.molCenters = 5;
  p.nSlots = 5;
  p.candCount.assign(p.nSets, 2);
  p.slots.resize(7);
  p.candidates.assign(p.nSets, std::vector<std::int32_t>{0, 1, 6});
  p.centerMap.resize(5);
  p.hphobeClose.assign(9, 'x');
  p.nBulk = 5;
  p.bulkXyz.assign(15, 1.0);
  p.bulkXyzMoved.assign(15, 2.0);
  // A match is filed in the bin whose index is its number of matched centres, so bins 2, 3 and 4
  // receive three matches each. The seven template rows give 15 bins, enough for these indexes.
  for (int b = 2; b <= 4; ++b) {
    for (int k = 0; k < 3; ++k) {
      CfdMatch m;
      m.nMatched = b;
      m.assign.assign(p.nRows, -1);
      p.bins[b].push_back(m);
    }
  }
  p.bestMatched = 4;
}

TEST(ReleasePharm, ReleasesNewAndMatchedRecordsAndToleratesNull) {
  EXPECT_EQ(releasePharm(nullptr), 0);

  // Both temporary vectors live until the end of the full expression, so the row pointer stays
  // valid for the whole call.
  Pharm* fresh = getPharm(int(fullTemplate().size()), fullTemplate().data(), 0, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(releasePharm(fresh), 0);

  auto rows = fullTemplate();
  Pharm* used = getPharm(int(rows.size()), rows.data(), 0, nullptr);
  ASSERT_NE(used, nullptr);
  addSetupAndMatches(*used);
  EXPECT_EQ(releasePharm(used), 0);  // the leak checker of the sanitizer build sees every match
}

TEST(ReleasePharm, DestroyingWithoutTheRecordBitKeepsTheRecordItself) {
  auto p = makePharm(fullTemplate());
  ASSERT_TRUE(p);
  addSetupAndMatches(*p);
  // With flag 0 the contents are emptied and the counts reset, but the memory of the record is
  // left alone. The smart pointer still owns it and releases it at the end of the test.
  destroyPharm(p.get(), 0);
  EXPECT_TRUE(p->centers.empty());
  EXPECT_TRUE(p->distMin.empty());
  EXPECT_TRUE(p->bins.empty());
  EXPECT_TRUE(p->slots.empty());
  EXPECT_TRUE(p->candidates.empty());
  EXPECT_EQ(p->molCenters, 0);
  EXPECT_EQ(p->nBulk, 0);
  // The emptied record can still be released, and rescaling it changes nothing.
  EXPECT_EQ(modPharmRads(p.get(), 2.0), 0);
}

TEST(ReleasePharm, HalfBuiltRecordsAreReleasedWhereverConstructionStopped) {
  const std::vector<std::vector<CfdCenter>> failing = {
      {centerRow(kHBA, 1, 0, 0, 0), centerRow(kExcl, 0, 0, 0, 0), centerRow(kHBA, 2, 0, 0, 0, 0.0)},  // pass 1
      {centerRow(kHBA, 1, 0, 0, 0), centerRow(kExcl, 0, 1, 0, 0), centerRow(kLonePair, 7, 0, 0, 0)},   // parts
  };
  for (const auto& rows : failing) {
    auto record = std::make_unique<Pharm>();
    EXPECT_NE(parsePharm(*record, int(rows.size()), rows.data(), 0, nullptr), kParseOk);
    // release() gives up the ownership of the unique_ptr before destroyPharm frees the record,
    // otherwise it would be deleted twice.
    destroyPharm(record.release(), kReleaseRecord);
  }
}

}  // namespace
}  // namespace corvin
