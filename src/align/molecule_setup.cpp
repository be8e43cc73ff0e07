// Molecule setup: the slots, candidates, row map and bulk centres of a molecule, its report, the
// check-only test, the per-call copy of positions and the close-hydrophobe marks.
#include "align/molecule_setup.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <unordered_map>

#include "align/selections.h"
#include "output/channel.h"
#include "pharm/cfd_codes.h"
#include "pharm/error_text.h"

namespace corvin {
namespace {

constexpr char kCloseMark = 'x';

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// A molecule centre fits a set when its flag bits meet the set's, or its element or group kind
// equals the set's code.
bool fitsSet(std::int32_t code, std::int32_t setCode) {
  // A negative code is a set of flag bits, and one bit shared with the set under the mask is
  // enough, so a centre with several bits can fit several sets. Other codes need an exact match.
  if (code < 0) return (code & setCode & kFlagBitsMask) != 0;
  return code == setCode;
}

bool isEmptySlot(const CfdGroup& g) { return g.code == kUnusedFlagCode; }

class SetupBuilder {
 public:
  SetupBuilder(Pharm& pharm, int nRows, const CfdCenter* rows, char* errbuf)
      : p_(pharm), nRows_(nRows), rows_(rows), errbuf_(errbuf) {}

  int run() {
    releaseMoleculeSetup(p_);
    p_.molCenters = nRows_;
    if (p_.nSets == 0) return failWith(errbuf_, kSetupNoTemplate, "No valid pharmacaphore centers\n");

    p_.candCount.assign(at(p_.nSets), 0);
    p_.candidates.resize(at(p_.nSets));
    for (std::vector<std::int32_t>& c : p_.candidates) c.reserve(at(nRows_) + 1 + at(p_.nOkToMiss));
    p_.centerMap.assign(at(nRows_), RowMapEntry{});
    // One slot per claimed group, so the tables grow with the rows and not with the group numbers.
    p_.slots.reserve(at(nRows_) + at(p_.nOkToMiss));
    slotOfGroup_.reserve(at(nRows_));

    if (p_.nExcl != 0 || p_.checkCollisions == 1) {
      p_.bulkXyz.assign(3 * at(nRows_), 0.0);
      p_.bulkXyzMoved.assign(3 * at(nRows_), 0.0);
    }

    int rc = placeMainCenters();
    if (rc == kSetupOk) rc = attachSecondParts();
    if (rc != kSetupOk) return rc;
    p_.nSlots = static_cast<std::int32_t>(p_.slots.size());
    addEmptySlots();
    if (p_.verbosity != 0) report();
    p_.setupRows.resize(at(nRows_));
    for (int r = 0; r < nRows_; ++r) p_.setupRows[at(r)] = RowIdentity{rows_[r].code, rows_[r].group};
    return kSetupOk;
  }

 private:

  const char* name(std::int32_t code, char* buffer) { return getCFDstring(code, buffer); }

  // The code at a set's first position stands for the whole set.
  std::int32_t setCode(std::int32_t t) const { return p_.centers[at(p_.setFirst[at(t)])].code; }

  // candCount must equal the list's length, because the matcher takes it as the digit range when
  // it indexes the list.
  void addCandidate(std::int32_t t, std::int32_t slot) {
    p_.candidates[at(t)].push_back(slot);
    ++p_.candCount[at(t)];
  }

  // First pass: bulk centres, candidates and claimed slots of the main centres.
  int placeMainCenters() {
    char centerName[kCfdNameBufferSize];
    char setName[kCfdNameBufferSize];
    for (int r = 0; r < nRows_; ++r) {
      const CfdCenter& row = rows_[r];
      if (isUnusedCode(row.code) || isSecondPartCode(row.code)) continue;
      ++groupsSeen_;
      if (row.code == kEmptyCode) continue;

      const std::int32_t g = row.group;
      RowMapEntry& map = p_.centerMap[at(r)];
      if (!p_.bulkXyz.empty()) map.bulk = p_.nBulk++;
      if (g < 0) return failWith(errbuf_, kSetupBadCenters, "Bad group number (%d) for center #%d", g, r);

      // A group claimed before keeps its slot (and is refused below); a new one takes the next.
      const auto claimed = slotOfGroup_.find(g);
      const bool taken = claimed != slotOfGroup_.end();
      const std::int32_t slotIndex = taken ? claimed->second : static_cast<std::int32_t>(p_.slots.size());
      bool fitted = false;
      for (std::int32_t t = 0; t < p_.nSets; ++t) {
        if (!fitsSet(row.code, setCode(t))) continue;
        addCandidate(t, slotIndex);
        fitted = true;
        if (p_.verbosity >= 3)
          alignOutput(" Center %2d (group %2d) %8s matches type %d (%s)\n", r, g, name(row.code, centerName), t,
                      name(setCode(t), setName));
      }
      if (!fitted) {
        if (p_.verbosity >= 3) alignOutput(" Center %2d (group %2d) %8s is not used\n", r, g, name(row.code, centerName));
        continue;
      }
      if (taken)
        return failWith(errbuf_, kSetupGroupReused, "Group number %d used multiple times in CFD. (center #%d)", g, r);
      CfdGroup& slot = p_.slots.emplace_back();
      slot.code = row.code;
      slot.group = g;
      slot.nParts = 0;
      slot.row = r;
      slotOfGroup_.emplace(g, slotIndex);
      map.slot = slotIndex;
      map.part = 0;
      ++groupsUsed_;
    }
    return kSetupOk;
  }

  // Second pass: second parts join the slot their group claimed; others are ignored.
  int attachSecondParts() {
    for (int r = 0; r < nRows_; ++r) {
      const CfdCenter& row = rows_[r];
      if (!isSecondPartCode(row.code)) continue;
      const std::int32_t g = row.group;
      const auto claimed = slotOfGroup_.find(g);
      if (claimed == slotOfGroup_.end()) continue;
      CfdGroup& slot = p_.slots[at(claimed->second)];
      if (slot.nParts == kMaxParts)
        return failWith(errbuf_, kSetupNoTemplate, "Too many 2nd parts for group %d with center #%d", g, r + 1);
      ++slot.nParts;
      p_.centerMap[at(r)].slot = claimed->second;
      p_.centerMap[at(r)].part = slot.nParts;
    }
    return kSetupOk;
  }

  // One empty slot per OK_TO_MISS position, numbered within its set.
  void addEmptySlots() {
    for (std::int32_t t = 0; t < p_.nSets; ++t) {
      std::int32_t number = 0;
      for (std::int32_t pos = p_.setFirst[at(t)]; pos <= p_.setLast[at(t)]; ++pos) {
        if (p_.centers[at(pos)].priority != kPriorityOkToMiss) continue;
        addCandidate(t, static_cast<std::int32_t>(p_.slots.size()));
        CfdGroup& slot = p_.slots.emplace_back();
        slot.code = kUnusedFlagCode;
        slot.group = -1;
        slot.nParts = 0;
        slot.row = -(++number);
      }
    }
  }

  void report() {
    char setName[kCfdNameBufferSize];
    alignOutput("\n CFD parsed.  Used %d of %d groups (%d centers) : \n", groupsUsed_, groupsSeen_, nRows_);
    for (std::int32_t t = 0; t < p_.nSets; ++t) {
      alignOutput(" Set %2d %12s ", t + 1, name(setCode(t), setName));
      alignOutput(" %2d Groups:", p_.candCount[at(t)]);
      for (std::int32_t slot : p_.candidates[at(t)]) {
        const CfdGroup& g = p_.slots[at(slot)];
        if (isEmptySlot(g)) {
          alignOutput(" %5s", " *** ");
          continue;
        }
        alignOutput(" %2d", g.group);
        if (g.nParts == 0)
          alignOutput("  ");
        else
          alignOutput("+%d", g.nParts);
      }
      alignOutput("\n");
    }
    if (p_.nBulk != 0 || p_.nExcl != 0)
      alignOutput(" Using %d centers for bulk, %d excluded volumes\n", p_.nBulk, p_.nExcl);
    alignOutput("\n");
  }

  Pharm& p_;
  const int nRows_;
  const CfdCenter* const rows_;
  char* const errbuf_;
  int groupsSeen_ = 0;  // rows counted as groups: main centres and excluded volumes
  int groupsUsed_ = 0;  // claimed slots
  std::unordered_map<std::int32_t, std::int32_t> slotOfGroup_;  // group number -> its slot
};

}  // namespace

int buildMoleculeSetup(Pharm& pharm, int nRows, const CfdCenter* rows, char* errbuf) {
  return SetupBuilder(pharm, nRows, rows, errbuf).run();
}

bool setupRowsDiffer(const Pharm& p, int nRows, const CfdCenter* rows) {
  if (nRows < 0 || at(nRows) != p.setupRows.size()) return false;
  for (int r = 0; r < nRows; ++r)
    if (!(p.setupRows[at(r)] == RowIdentity{rows[r].code, rows[r].group})) return true;
  return false;
}

int checkSetupCandidates(Pharm& p, char* errbuf) {
  for (std::int32_t t = 0; t < p.nSets; ++t) {
    const int positions = p.setLast[at(t)] - p.setFirst[at(t)] + 1;
    std::int32_t* digits = p.setDigits(t);
    // Written before the count is tested, so a set that fails is left unstarted while the sets
    // before it already hold 0, 1, 2 and so on.
    digits[0] = -1;
    if (p.candCount[at(t)] < positions) {
      char setName[kCfdNameBufferSize];
      writeMessage(errbuf, "Not enough centers for type %s. Template needs %d but only have %d!",
                   getCFDstring(p.centers[at(p.setFirst[at(t)])].code, setName), positions, p.candCount[at(t)]);
      return kSetupBadCenters;
    }
    nextSelection(digits, positions, p.candCount[at(t)], nullptr);
  }
  return kSetupOk;
}

int loadMoleculePositions(Pharm& p, int nRows, const CfdCenter* rows, char* errbuf) {
  // The row map is keyed by row index, so the rows must come in the same order as at setup; only
  // their number is compared.
  if (p.centerMap.empty() || nRows != p.molCenters) {
    writeMessage(errbuf, "Internal init error %d %d\n", nRows, p.molCenters);
    return kSetupStale;
  }
  for (int r = 0; r < nRows; ++r) {
    const RowMapEntry& map = p.centerMap[at(r)];
    const Vec3 xyz{rows[r].x, rows[r].y, rows[r].z};
    // Independent of the slot test below, because a centre outside all sets may still be bulk.
    if (map.bulk >= 0) std::copy(xyz.begin(), xyz.end(), p.bulkXyz.begin() + 3 * map.bulk);
    if (map.slot < 0) continue;
    CfdGroup& slot = p.slots[at(map.slot)];
    if (map.part == 0)
      slot.xyz = xyz;
    else
      slot.partXyz[at(map.part - 1)] = xyz;
  }
  return kSetupOk;
}

// Reads the slot positions, so loadMoleculePositions must have run for the current call first.
void markCloseHydrophobes(Pharm& p) {
  // Swapping with a temporary gives the storage back. An empty table tells hydrophobesTooClose
  // that there is nothing to test.
  std::vector<char>().swap(p.hphobeClose);
  const std::int32_t h = p.hphobeSet;
  if (h < 0) return;
  const std::vector<std::int32_t>& cands = p.candidates[at(h)];
  const std::size_t m = at(p.candCount[at(h)]);
  // With as many candidates as positions, every selection uses them all, so no choice could avoid
  // a close pair.
  if (m <= at(p.setLast[at(h)] - p.setFirst[at(h)] + 1)) return;

  std::vector<char> close(m * m, 0);
  bool marked = false;
  for (std::size_t a = 0; a < m; ++a) {
    const CfdGroup& ga = p.slots[at(cands[a])];
    if (ga.group < 0) continue;
    for (std::size_t b = a + 1; b < m; ++b) {
      const CfdGroup& gb = p.slots[at(cands[b])];
      if (gb.group < 0) continue;
      double d2 = 0.0;
      for (std::size_t c = 0; c < 3; ++c) d2 += (ga.xyz[c] - gb.xyz[c]) * (ga.xyz[c] - gb.xyz[c]);
      // Squared values are compared, which spares the root. The test is strict: with hphobeGap2 at
      // 9.0, candidates exactly 3.0 apart stay unmarked.
      if (d2 < p.hphobeGap2) {
        close[a * m + b] = kCloseMark;
        close[b * m + a] = kCloseMark;
        marked = true;
      }
    }
  }
  if (marked) p.hphobeClose.swap(close);
}

}  // namespace corvin
