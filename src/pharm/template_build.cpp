// getPharm: sorts the host's template rows into type sets, places the centres at template
// positions, attaches second parts to their owners, and computes the hydrophobe gap and the pair
// distance windows the matcher filters with.
#include "pharm/template_build.h"

#include <cmath>
#include <cstdarg>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "export.h"
#include "output/channel.h"
#include "pharm/cfd_codes.h"
#include "pharm/error_text.h"

namespace corvin {
namespace {

constexpr double kHphobeGapFactor = 1.2;    // hydrophobe spheres are widened by this for the gap
constexpr double kWindowFactor = 1.05;      // radius sums are widened by this for the windows
constexpr std::int32_t kAllMustFitKey = 999;  // sort key of a set made only of MUST_FIT centres

enum class RowKind { Ignored, ExcludedVolume, SecondPart, MainCenter };

RowKind classify(const CfdCenter& row) {
  if (row.priority == kPriorityIgnore || isUnusedCode(row.code)) return RowKind::Ignored;
  if (row.code == kEmptyCode) return RowKind::ExcludedVolume;
  if (isSecondPartCode(row.code)) return RowKind::SecondPart;
  return RowKind::MainCenter;
}

// A type set while the rows are tallied: its code, its main centres and the MUST_FIT ones.
struct SetTally {
  std::int32_t code;
  std::int32_t count;
  std::int32_t mustFit;
};

double distance(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

constexpr const char* kNoCentersMessage = "No legal pharmacaphore centers found.";

// The row count and array, checked before anything is allocated for them.
int checkRowCount(int n, const CfdCenter* rows, char* errbuf) {
  if (n < 0) {
    writeMessage(errbuf, "memory error (1)");
    return kParseNoMemory;
  }
  if (n == 0 || rows == nullptr) {
    writeMessage(errbuf, "%s", kNoCentersMessage);
    return kParseNoCenters;
  }
  return kParseOk;
}

class TemplateParser {
 public:
  TemplateParser(Pharm& pharm, int n, const CfdCenter* rows, char* errbuf)
      : p_(pharm), n_(n), rows_(rows), errbuf_(errbuf) {}

  int run() {
    if (const int rc = checkRowCount(n_, rows_, errbuf_); rc != kParseOk) return rc;
    try {
      tallies_.reserve(static_cast<std::size_t>(n_));
    } catch (const std::bad_alloc&) {
      return failWith(errbuf_, kParseNoMemory, "memory error (1)");
    }

    int rc = tallyRows();
    if (rc == kParseOk) rc = placeCenters();
    if (rc == kParseOk) {
      raiseMustFit(3, /*firstOnly=*/false);
      rc = attachSecondParts();
    }
    if (rc == kParseOk) {
      raiseMustFit(2, /*firstOnly=*/true);
      rc = buildOwnerTables();
    }
    if (rc != kParseOk) return rc;
    if (p_.verbosity != 0) report();
    findHydrophobeGap();
    buildDistanceWindows();
    allocateMatcherScratch();
    return kParseOk;
  }

 private:

  int noCenters() { return failWith(errbuf_, kParseNoCenters, "%s", kNoCentersMessage); }

  const char* codeName(std::int32_t code) { return getCFDstring(code, name_); }

  const CfdCenter& row(int r) const { return rows_[r]; }

  std::int32_t setOfCode(std::int32_t code) const {
    for (std::size_t s = 0; s < tallies_.size(); ++s)
      if (tallies_[s].code == code) return static_cast<std::int32_t>(s);
    return -1;
  }

  // Pass 1: counts ignored rows, records excluded volumes, and tallies the main centres into sets
  // in the order their codes are first seen. Rows whose geometry no fit could use are refused.
  int tallyRows() {
    std::int32_t mainCenters = 0;
    for (int r = 0; r < n_; ++r) {
      const CfdCenter& c = row(r);
      const RowKind kind = classify(c);
      if (kind == RowKind::Ignored) {
        ++ignored_;
        continue;
      }
      if (!(std::isfinite(c.radius) && c.radius > 0.0))
        return failWith(errbuf_, kParseBadGeometry, "Bad radius (%g) for center #%d", c.radius, r);
      if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z)))
        return failWith(errbuf_, kParseBadGeometry, "Bad position for center #%d", r);

      if (kind == RowKind::ExcludedVolume) {
        if (p_.exclXyz.empty()) {
          p_.exclXyz.reserve(3 * static_cast<std::size_t>(n_));
          p_.exclRad.reserve(static_cast<std::size_t>(n_));
        }
        p_.exclXyz.insert(p_.exclXyz.end(), {c.x, c.y, c.z});
        p_.exclRad.push_back(c.radius);
        ++p_.nExcl;
        continue;
      }
      if (kind == RowKind::SecondPart) continue;

      // A negative group would read as the free mark of a position while centres are placed.
      if (c.group < 0) return failWith(errbuf_, kParseBadGroup, "Bad group number (%d) for center #%d", c.group, r);
      ++mainCenters;
      std::int32_t s = setOfCode(c.code);
      if (s < 0) {
        tallies_.push_back({c.code, 0, 0});
        s = static_cast<std::int32_t>(tallies_.size()) - 1;
      }
      SetTally& set = tallies_[at(s)];
      ++set.count;
      if (c.priority == kPriorityOkToMiss) ++p_.nOkToMiss;
      if (c.priority == kPriorityMustFit) {
        ++p_.nMustFit;
        ++set.mustFit;
      }
    }
    if (tallies_.empty()) return noCenters();
    p_.nCenters = mainCenters;
    return kParseOk;
  }

  // Orders the sets by descending key with the exchange sort whose tie order the matcher's
  // enumeration order depends on; then gives each set its run of positions, all free.
  void orderSets() {
    std::vector<std::int32_t> keys(tallies_.size());
    for (std::size_t s = 0; s < tallies_.size(); ++s)
      keys[s] = tallies_[s].mustFit == tallies_[s].count ? kAllMustFitKey : tallies_[s].mustFit;
    for (std::size_t i = 0; i + 1 < tallies_.size(); ++i) {
      for (std::size_t j = i + 1; j < tallies_.size(); ++j) {
        if (keys[j] > keys[i]) {
          std::swap(keys[i], keys[j]);
          std::swap(tallies_[i], tallies_[j]);
        }
      }
    }
  }

  // Pass 2: every main centre takes the first free position of its set, so a set's positions
  // keep row order.
  int placeCenters() {
    orderSets();
    p_.nRows = n_;
    p_.nSets = static_cast<std::int32_t>(tallies_.size());
    p_.centers.resize(at(p_.nCenters));  // every position free (group -1)
    p_.setFirst.resize(tallies_.size());
    p_.setLast.resize(tallies_.size());
    std::int32_t next = 0;
    for (std::size_t s = 0; s < tallies_.size(); ++s) {
      p_.setFirst[s] = next;
      next += tallies_[s].count;
      p_.setLast[s] = next - 1;
    }

    for (int r = 0; r < n_; ++r) {
      const CfdCenter& c = row(r);
      if (classify(c) != RowKind::MainCenter) continue;
      const std::int32_t s = setOfCode(c.code);
      if (s < 0)
        return failWith(errbuf_, kParseInconsistent, "Illogical condition: cannot find group-set for center %d (%s)", r + 1,
                    codeName(c.code));
      std::int32_t k = p_.setFirst[at(s)];
      while (k <= p_.setLast[at(s)] && p_.centers[at(k)].group >= 0) ++k;
      if (k > p_.setLast[at(s)])
        return failWith(errbuf_, kParseNoPlace, "Illogical condition: too many centers for group %s, center %d",
                    codeName(c.code), r + 1);
      TemplateCenter& t = p_.centers[at(k)];
      t.code = c.code;
      t.group = c.group;
      t.xyz = {c.x, c.y, c.z};
      t.radius = c.radius;
      t.weight = c.weight <= 0.0 ? 1.0 : c.weight;
      t.nParts = 0;
      t.priority = c.priority;
      t.row = r;
    }
    return kParseOk;
  }

  // Moves MUST_FIT records towards the front of every set of at least minSize positions. For each
  // position k that does not hold one, the later MUST_FIT records are exchanged into k: every one
  // of them in turn, or only the first when firstOnly.
  void raiseMustFit(std::int32_t minSize, bool firstOnly) {
    for (std::int32_t s = 0; s < p_.nSets; ++s) {
      const std::int32_t first = p_.setFirst[at(s)];
      const std::int32_t last = p_.setLast[at(s)];
      if (last - first + 1 < minSize) continue;
      for (std::int32_t k = first; k < last; ++k) {
        if (p_.centers[at(k)].priority == kPriorityMustFit) continue;
        for (std::int32_t l = k + 1; l <= last; ++l) {
          if (p_.centers[at(l)].priority != kPriorityMustFit) continue;
          std::swap(p_.centers[at(k)], p_.centers[at(l)]);
          if (firstOnly) break;
        }
      }
    }
  }

  // Pass 3: each second part joins the first position, in position order, with its group.
  int attachSecondParts() {
    for (int r = 0; r < n_; ++r) {
      const CfdCenter& c = row(r);
      if (classify(c) != RowKind::SecondPart) continue;
      TemplateCenter* owner = nullptr;
      for (TemplateCenter& t : p_.centers) {
        if (t.group == c.group) {
          owner = &t;
          break;
        }
      }
      if (owner == nullptr)
        return failWith(errbuf_, kParseNoPlace, "Part 1 of 2 part %s group not found. center #%d group %d", codeName(c.code),
                    r + 1, c.group);
      if (owner->nParts >= kMaxParts)
        return failWith(errbuf_, kParseTooManyParts, "Too many parts for group %d, with center %d", c.group, r + 1);
      if (owner->nParts == 0) ++p_.nOwners;
      const std::size_t k = at(owner->nParts++);
      owner->partXyz[k] = {c.x, c.y, c.z};
      owner->partRadius[k] = c.radius;
      owner->partRow[k] = r;
      owner->partWeight[k] = c.weight;
      if (k > 0 && c.priority != owner->partPriority)
        return failWith(errbuf_, kParseInconsistent,
                    " All empties in a group must have the same priority.  Group %d (center=%d), %s does not",
                    c.group, r + 1, codeName(c.code));
      owner->partPriority = c.priority;
    }
    return kParseOk;
  }

  int buildOwnerTables() {
    if (p_.nOwners == 0) return kParseOk;
    p_.nPartsTotal = 0;
    p_.ownerCenter.reserve(at(p_.nOwners));
    p_.partsNeeded.reserve(at(p_.nOwners));
    p_.ownerPartStart.reserve(at(p_.nOwners) + 1);
    p_.partsAvail.assign(at(p_.nOwners), 0);
    for (std::int32_t k = 0; k < p_.nCenters; ++k) {
      const std::int32_t parts = p_.centers[at(k)].nParts;
      if (parts <= 0) continue;
      p_.ownerCenter.push_back(k);
      p_.ownerPartStart.push_back(p_.nPartsTotal);
      p_.partsNeeded.push_back(parts);
      p_.nPartsTotal += parts;
    }
    p_.ownerPartStart.push_back(p_.nPartsTotal);
    const auto found = static_cast<std::int32_t>(p_.ownerCenter.size());
    if (found != p_.nOwners)
      return failWith(errbuf_, kParseNoPlace, "Illogical condition: miscounted multicenter groups. %d vs. %d", found, p_.nOwners);
    p_.partDigits.assign(at(p_.nPartsTotal), 0);
    return kParseOk;
  }

  void report() {
    alignOutput("\n Pharmacaphore parsed:\n");
    alignOutput("         %12sGroup  Rad xxx %11s\n", "", "Priority");
    for (std::int32_t s = 0; s < p_.nSets; ++s) {
      for (std::int32_t k = p_.setFirst[at(s)]; k <= p_.setLast[at(s)]; ++k) {
        const TemplateCenter& t = p_.centers[at(k)];
        if (k == p_.setFirst[at(s)])
          alignOutput(" Set %2d %12s %2d/%-2d", s + 1, codeName(t.code), t.group, t.row + 1);
        else
          alignOutput("     %2s %12s %2d/%-2d", "", "", t.group, t.row + 1);
        alignOutput(" %3.2f %3.2f", t.radius, t.weight);
        alignOutput(" %11s", getCFDpriorityString(t.priority, nullptr));
        if (t.nParts > 0)
          alignOutput(" %1d paired Empties %11s", t.nParts, getCFDpriorityString(t.partPriority, nullptr));
        alignOutput("\n");
      }
    }
    if (p_.nExcl != 0) alignOutput(" Excluded Volumes : %d centers\n", p_.nExcl);
    if (ignored_ != 0) alignOutput(" Ignoring %d centers\n", ignored_);
    alignOutput("\n");
  }

  // The smallest squared gap between two hydrophobe spheres (radii widened by 1.2) that do not
  // overlap; 0.0 when every pair overlaps.
  void findHydrophobeGap() {
    p_.hphobeGap2 = 0.0;
    p_.hphobeSet = -1;
    for (std::int32_t s = 0; s < p_.nSets; ++s) {
      const std::int32_t first = p_.setFirst[at(s)];
      const std::int32_t last = p_.setLast[at(s)];
      if (p_.centers[at(first)].code != kHphobeCode) continue;
      if (last - first + 1 < 2) break;
      p_.hphobeSet = s;
      for (std::int32_t i = first; i < last; ++i) {
        for (std::int32_t j = i + 1; j <= last; ++j) {
          const TemplateCenter& a = p_.centers[at(i)];
          const TemplateCenter& b = p_.centers[at(j)];
          const double gap = distance(a.xyz, b.xyz) - kHphobeGapFactor * (a.radius + b.radius);
          const double gap2 = gap * gap;
          if (gap > 0.0 && gap2 > 0.0 && (p_.hphobeGap2 == 0.0 || gap2 < p_.hphobeGap2)) p_.hphobeGap2 = gap2;
        }
      }
      break;
    }
  }

  void buildDistanceWindows() {
    const std::size_t n = at(p_.nCenters);
    p_.distMin.assign(n * n, 0.0);
    p_.distMax.assign(n * n, 0.0);
    p_.mustPair.assign(n * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const TemplateCenter& a = p_.centers[i];
        const TemplateCenter& b = p_.centers[j];
        const double d = distance(a.xyz, b.xyz);
        const double slack = kWindowFactor * (a.radius + b.radius);
        const double low = d - slack > 0.0 ? d - slack : 0.0;
        const double high = d + slack;
        p_.distMin[i * n + j] = low;
        p_.distMax[i * n + j] = high;
        p_.distMin[j * n + i] = low * low;
        p_.distMax[j * n + i] = high * high;
        if (a.priority == kPriorityMustFit && b.priority == kPriorityMustFit) {
          p_.mustPair[i * n + j] = 1;
          p_.mustPair[j * n + i] = 1;
        }
      }
    }
  }

  void allocateMatcherScratch() {
    std::vector<SetTally>().swap(tallies_);
    const std::size_t rows = at(n_);
    const std::size_t n = at(p_.nCenters);
    p_.digits.assign(rows, 0);
    p_.assignment.assign(rows, 0);
    p_.bins.resize(2 * rows + 1);
    p_.ruleFlags.assign(n, 0);
    p_.violations.assign(n * n, 0);
    p_.violationsSaved.assign(n * n, 0);
    p_.violationCount.assign(n, 0);
  }

  Pharm& p_;
  const int n_;
  const CfdCenter* const rows_;
  char* const errbuf_;
  std::vector<SetTally> tallies_;
  int ignored_ = 0;
  char name_[kCfdNameBufferSize] = {};
};

}  // namespace

int parsePharm(Pharm& pharm, int n, const CfdCenter* rows, int verbosity, char* errbuf) {
  pharm.verbosity = verbosity;
  clearMessage(errbuf);
  return TemplateParser(pharm, n, rows, errbuf).run();
}

}  // namespace corvin

CORVIN_EXPORT Pharm* getPharm(int n, const CfdCenter* centers, int verbosity, char* errbuf) {
  corvin::clearMessage(errbuf);
  if (corvin::checkRowCount(n, centers, errbuf) != corvin::kParseOk) return nullptr;
  std::unique_ptr<Pharm> record;
  try {
    record = std::make_unique<Pharm>();
    if (corvin::parsePharm(*record, n, centers, verbosity, errbuf) == corvin::kParseOk) return record.release();
  } catch (const std::exception&) {
    if (errbuf != nullptr && errbuf[0] == '\0') corvin::writeMessage(errbuf, "Unexpected exception in init");
  }
  corvin::destroyPharm(record.release(), corvin::kReleaseRecord);
  return nullptr;
}
