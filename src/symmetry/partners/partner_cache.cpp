// The partner cache: the last partner index, and for the last few sets of atoms what the element
// tests on them found.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "symmetry/primitives/conventions.h"
#include "symmetry/partners/partner_search.h"

namespace corvin {
namespace {

// Sets of atoms remembered: the centred molecule and the turned copies of one search.
constexpr std::size_t kMemories = 6;
// Distance from the origin within which an atom is checked last, and the most shells the others
// are sorted into, one per atom for fewer atoms (see checkingOrder).
constexpr double kOwnPartnerWithin = 0.25;
constexpr std::size_t kShells = 1024;
// Certificates one set keeps; beyond them new passes are simply not certified.
constexpr std::size_t kCertificates = 256;

// The order of checkOrder: the atoms by their distance from the origin, sorted into equal shells
// out to the farthest atom (stable within a shell). An image lies within twice the atom's distance
// of it and every window reaches tol / 2, so the atoms within a quarter of the origin (in the units
// of the coordinates) are their own partners under every element at the larger tolerances: they go
// last, with the atoms that have a non-finite coordinate. May throw std::bad_alloc.
std::vector<int> checkingOrder(int n, const double* xyz) {
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> reach(count);
  double farthest = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double* x = xyz + 3 * i;
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    reach[i] = std::isfinite(r) && r > kOwnPartnerWithin ? r : -1.0;
    farthest = std::max(farthest, reach[i]);
  }
  const std::size_t shells = std::max<std::size_t>(1, std::min(kShells, count));
  const double scale = farthest > 0.0 ? static_cast<double>(shells) / farthest : 0.0;
  const auto shell = [&](std::size_t i) {
    return reach[i] < 0.0 ? shells : std::min(shells - 1, static_cast<std::size_t>(reach[i] * scale));
  };
  std::vector<int> start(shells + 2, 0);
  for (std::size_t i = 0; i < count; ++i) ++start[shell(i) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<int> order(count);
  for (std::size_t i = 0; i < count; ++i) order[static_cast<std::size_t>(start[shell(i)]++)] = static_cast<int>(i);
  return order;
}

}  // namespace

PartnerCache::Memory* PartnerCache::memoryFor(int n, const int* types, const double* xyz, double tol) {
  for (std::size_t i = 0; i < memories_.size(); ++i) {
    const Memory& m = *memories_[i];
    if (m.index && m.index->holds(n, types, xyz)) {
      std::rotate(memories_.begin() + static_cast<std::ptrdiff_t>(i),
                  memories_.begin() + static_cast<std::ptrdiff_t>(i) + 1, memories_.end());
      return memories_.back().get();
    }
  }
  if (IndexMemoryScope::refused()) return nullptr;
  try {
    auto m = std::make_unique<Memory>();
    m->index.emplace(n, types, xyz, tol);
    if (!m->index->holds(n, types, xyz)) return nullptr;  // it keeps no copy to be recognised by
    m->order = checkingOrder(n, xyz);
    if (memories_.size() == kMemories) memories_.erase(memories_.begin());
    memories_.push_back(std::move(m));
    return memories_.back().get();
  } catch (const std::bad_alloc&) {
    IndexMemoryScope::refuse();
    return nullptr;  // nothing remembered for these atoms
  }
}

const PartnerIndex& PartnerCache::indexFor(int n, const int* types, const double* xyz, double tol,
                                           std::uint64_t version) {
  const bool trusted = version != 0 && version == checkedVersion_ && index_ && xyz == checkedXyz_ &&
                       types == checkedTypes_ && index_->sameSetting(n, tol);
  if (trusted) return *index_;
  if (!index_ || !index_->builtFor(n, types, xyz, tol)) {
    current_ = n > 0 ? memoryFor(n, types, xyz, tol) : nullptr;
    if (current_ != nullptr) {
      PartnerIndex& kept = *current_->index;
      if (!kept.builtFor(n, types, xyz, tol) && !kept.retune(tol)) current_->index.emplace(n, types, xyz, tol);
      index_ = &*current_->index;
    } else {
      own_.emplace(n, types, xyz, tol);
      index_ = &*own_;
    }
  }
  // Trusted from now on only if the index holds a copy that the next full check could compare with.
  checkedVersion_ = index_->builtFor(n, types, xyz, tol) ? version : 0;
  checkedXyz_ = xyz;
  checkedTypes_ = types;
  return *index_;
}

PartnerCache::Element PartnerCache::element(int kind, int order, const double* direction) {
  Element e{kind, order, {0, 0, 0}};
  if (direction != nullptr) std::memcpy(e.direction, direction, sizeof e.direction);
  return e;
}

PartnerCache::Recalled PartnerCache::recall(const Element& e) const {
  if (current_ == nullptr || !index_) return {};
  const double tol = index_->tolerance();
  const double* passedFrom = current_->passes.find(e);
  if (passedFrom != nullptr && tol >= *passedFrom) return {kTestTrue, 0};
  const Failure* failed = current_->failures.find(e);
  if (failed == nullptr) return {};
  if (tol < static_cast<double>(failed->bound)) return {kTestFalse, 0};
  return {std::nullopt, failed->atom};
}

void PartnerCache::rememberPass(const Element& e) {
  if (current_ == nullptr || !index_ || IndexMemoryScope::refused()) return;
  const double tol = index_->tolerance();
  try {
    if (double* from = current_->passes.insert(e, tol)) *from = std::min(*from, tol);
  } catch (const std::bad_alloc&) {
    IndexMemoryScope::refuse();  // the test is simply run again next time
  }
}

namespace {

// The largest float not above v (v not NaN).
float roundedDown(double v) {
  constexpr float kTop = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (v >= static_cast<double>(kTop)) return v == std::numeric_limits<double>::infinity() ? kInfinity : kTop;
  if (v <= -static_cast<double>(kTop)) return -kInfinity;
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -kInfinity);
  return f;
}

}  // namespace

void PartnerCache::noteFailureAt(int place) {
  if (current_ == nullptr) return;
  RecentFailures& r = current_->recent;
  for (int& p : r) {
    if (p == place) return;  // already among them
  }
  for (std::size_t i = r.size() - 1; i > 0; --i) r[i] = r[i - 1];
  r[0] = place;
}

void PartnerCache::rememberFailure(const Element& e, int atom, double bound) {
  if (current_ == nullptr || !index_ || std::isnan(bound) || IndexMemoryScope::refused()) return;
  const Failure failure{atom, roundedDown(bound)};
  try {
    if (Failure* kept = current_->failures.insert(e, failure)) *kept = failure;
  } catch (const std::bad_alloc&) {
    IndexMemoryScope::refuse();  // the test is simply run in full next time
  }
}

// The images of atom x under two maps differ by at most 3 max|dA| max|x| per coordinate; a partner
// that agreed with slack s still agrees after a move of d when s > d (1 + tol / 2) and rounding is
// covered, the window itself widening or narrowing by d tol / 2 at most. A larger tolerance than
// the certificate's only widens the windows.
bool PartnerCache::certified(const Mat3& map) const {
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

void PartnerCache::certify(const Mat3& map, double slack) {
  if (!index_ || current_ == nullptr || !(slack > 0.0) || current_->certificates.size() >= kCertificates) return;
  try {
    current_->certificates.push_back(Certificate{map, slack, index_->tolerance()});
  } catch (const std::bad_alloc&) {
    // Without memory the next such test simply runs in full.
  }
}

}  // namespace corvin
