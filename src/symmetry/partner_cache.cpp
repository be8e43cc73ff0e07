// The partner cache: the last partner index, and for the last few sets of atoms the element tests
// that passed on them and their certificates.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "symmetry/conventions.h"
#include "symmetry/partner_search.h"

namespace corvin {
namespace {

// Sets of atoms remembered: the centred molecule and the turned copies of one search.
constexpr std::size_t kMemories = 6;
// Bounds on what one set remembers; beyond them new tests are simply run in full.
constexpr std::size_t kPasses = std::size_t{1} << 14;
constexpr std::size_t kCertificates = 256;

}  // namespace

PartnerCache::Memory* PartnerCache::memoryFor(int n, const int* types, const double* xyz) {
  for (std::size_t i = 0; i < memories_.size(); ++i) {
    const Memory& m = *memories_[i];
    if (m.index && m.index->builtFor(n, types, xyz, false)) {
      std::rotate(memories_.begin() + static_cast<std::ptrdiff_t>(i),
                  memories_.begin() + static_cast<std::ptrdiff_t>(i) + 1, memories_.end());
      return memories_.back().get();
    }
  }
  if (IndexMemoryScope::refused()) return nullptr;
  try {
    auto m = std::make_unique<Memory>();
    m->index.emplace(n, types, xyz);
    if (!m->index->builtFor(n, types, xyz, false)) return nullptr;  // it keeps no copy to be recognised by
    if (memories_.size() == kMemories) memories_.erase(memories_.begin());
    memories_.push_back(std::move(m));
    return memories_.back().get();
  } catch (const std::bad_alloc&) {
    IndexMemoryScope::refuse();
    return nullptr;  // nothing remembered for these atoms
  }
}

const PartnerIndex& PartnerCache::indexFor(int n, const int* types, const double* xyz) {
  const bool trusted = ownerReportsChanges_ && unchangedSinceCheck_ && index_ && xyz == checkedXyz_ &&
                       types == checkedTypes_ && index_->sameSetting(n);
  if (trusted) return *index_;
  if (!index_ || !index_->builtFor(n, types, xyz)) {
    current_ = n > 0 ? memoryFor(n, types, xyz) : nullptr;
    if (current_ != nullptr) {
      PartnerIndex& kept = *current_->index;
      if (!kept.builtFor(n, types, xyz) && !kept.retune()) current_->index.emplace(n, types, xyz);
      index_ = &*current_->index;
    } else {
      own_.emplace(n, types, xyz);
      index_ = &*own_;
    }
  }
  // Trusted from now on only if the index holds a copy that the next full check could compare with.
  unchangedSinceCheck_ = index_->builtFor(n, types, xyz);
  checkedXyz_ = xyz;
  checkedTypes_ = types;
  return *index_;
}

PartnerCache::Element PartnerCache::element(int kind, int order, const double* direction) {
  Element e{kind, order, {0, 0, 0}};
  if (direction != nullptr) std::memcpy(e.direction, direction, sizeof e.direction);
  return e;
}

// Directions differ in their low bits, so every word is mixed in full (a splitmix64 finaliser).
std::size_t PartnerCache::ElementHash::operator()(const Element& e) const {
  const auto mix = [](std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
  };
  std::uint64_t h = mix(static_cast<std::uint64_t>(e.kind) * 64 + static_cast<std::uint64_t>(e.order));
  for (std::uint64_t d : e.direction) h = mix(h ^ d);
  return static_cast<std::size_t>(h);
}

double PartnerCache::Passes::passedFrom(const Element& e) const {
  if (slots_.empty()) return std::numeric_limits<double>::infinity();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = ElementHash{}(e) & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.used) return std::numeric_limits<double>::infinity();
    if (s.key == e) return s.tol;
  }
}

void PartnerCache::Passes::record(const Element& e, double tol) {
  if (2 * (used_ + 1) > slots_.size()) {
    if (used_ >= kPasses) return;
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()), Slot{Element{0, 0, {0, 0, 0}}, 0.0, false});
    old.swap(slots_);
    used_ = 0;
    for (const Slot& s : old) {
      if (s.used) record(s.key, s.tol);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = ElementHash{}(e) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.used) {
      s = Slot{e, tol, true};
      ++used_;
      return;
    }
    if (s.key == e) {
      s.tol = std::min(s.tol, tol);
      return;
    }
  }
}

std::optional<int> PartnerCache::recall(const Element& e) const {
  if (current_ == nullptr || !index_) return std::nullopt;
  if (index_->tolerance() >= current_->passes.passedFrom(e)) return kTestTrue;
  return std::nullopt;
}

// Only passes are kept: failures show at the first atoms, about as soon as a table would answer.
void PartnerCache::remember(const Element& e, int answer) {
  if (current_ == nullptr || !index_ || answer != kTestTrue) return;
  try {
    current_->passes.record(e, index_->tolerance());
  } catch (const std::bad_alloc&) {
    // Without memory the test is simply run again next time.
  }
}

// The images of atom x under two maps differ by at most 3 max|dA| max|x| per coordinate; a partner
// that agreed with slack s still agrees after a move of d when s > d (1 + tol / 2) and rounding is
// covered, the window itself widening or narrowing by d tol / 2 at most. A larger tolerance than
// the certificate's only widens the windows.
bool PartnerCache::certified(const Map& map) const {
  if (!index_ || current_ == nullptr || current_->certificates.empty()) return false;
  const double largest = index_->largestCoordinate(), tol = index_->tolerance();
  if (!std::isfinite(largest)) return false;
  double scale = 0.0;
  for (double m : map) scale = std::max(scale, std::fabs(m));
  const double margin = 1e-12 * (1.0 + 3.0 * largest * (1.0 + scale)) * (1.0 + tol);
  for (const Certificate& c : current_->certificates) {
    if (!(c.tol <= tol)) continue;
    double diff = 0.0;
    for (std::size_t k = 0; k < map.size(); ++k) diff = std::max(diff, std::fabs(map[k] - c.map[k]));
    if (c.slack > 3.0 * diff * largest * (1.0 + tol) + margin) return true;
  }
  return false;
}

void PartnerCache::certify(const Map& map, double slack) {
  if (!index_ || current_ == nullptr || !(slack > 0.0) || current_->certificates.size() >= kCertificates) return;
  try {
    current_->certificates.push_back(Certificate{map, slack, index_->tolerance()});
  } catch (const std::bad_alloc&) {
    // Without memory the next such test simply runs in full.
  }
}

}  // namespace corvin
