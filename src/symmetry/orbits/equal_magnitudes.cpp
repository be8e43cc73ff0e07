#include "symmetry/orbits/equal_magnitudes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <vector>

namespace corvin {

void equaliseMagnitudesDirect(double* values, int count, double eps) {
  for (int p = 0; p < count; ++p) {
    const double f = values[p];
    if (f == 0.0) continue;
    const double af = std::fabs(f);
    for (int q = p - p % 3; q < count; ++q) {
      if (std::fabs(af - std::fabs(values[q])) < eps) values[q] = values[q] >= 0.0 ? af : -af;
    }
  }
}

namespace {

// Coordinates of exactly equal magnitude form a group. Live groups are kept in a doubly linked
// list sorted by magnitude; the coordinates within eps of a magnitude are then a contiguous run of
// groups around it (rounded subtraction is monotonic), and taking that magnitude merges the run
// into one group. Merged groups are found through a union-find forest. A coordinate leaves its
// group when the walk passes its atom; a group without members left is unlinked.
class MagnitudeGroups {
 public:
  MagnitudeGroups(const double* values, int count) : groupOf_(static_cast<std::size_t>(count), -1) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(count));
    for (int q = 0; q < count; ++q) {
      if (!std::isnan(values[q])) order.push_back(q);
    }
    std::stable_sort(order.begin(), order.end(), [values](int a, int b) {
      return std::fabs(values[a]) < std::fabs(values[b]);
    });
    for (std::size_t i = 0; i < order.size(); ++i) {
      const double m = std::fabs(values[order[i]]);
      if (i == 0 || m != key_.back()) addGroup(m);
      groupOf_[static_cast<std::size_t>(order[i])] = static_cast<int>(key_.size()) - 1;
      ++members_.back();
    }
    if (!key_.empty()) next_.back() = -1;
  }

  bool tracked(int q) const { return groupOf_[static_cast<std::size_t>(q)] >= 0; }
  double magnitude(int q) { return key_[static_cast<std::size_t>(root(q))]; }

  // Merges every live group within eps of the group of q into it.
  void absorbNeighbours(int q, double eps) {
    const int r = root(q);
    const double m = key_[static_cast<std::size_t>(r)];
    for (int g = prev_[r]; g >= 0 && std::fabs(m - key_[g]) < eps; g = prev_[r]) mergeInto(g, r);
    for (int g = next_[r]; g >= 0 && std::fabs(m - key_[g]) < eps; g = next_[r]) mergeInto(g, r);
  }

  // Removes q from its group; returns q's final magnitude.
  double release(int q) {
    const int r = root(q);
    if (--members_[static_cast<std::size_t>(r)] == 0) unlink(r);
    return key_[static_cast<std::size_t>(r)];
  }

 private:
  void addGroup(double m) {
    const int g = static_cast<int>(key_.size());
    key_.push_back(m);
    members_.push_back(0);
    parent_.push_back(g);
    prev_.push_back(g - 1);
    next_.push_back(g + 1);
  }

  int root(int q) {
    int g = groupOf_[static_cast<std::size_t>(q)];
    while (parent_[g] != g) {
      parent_[g] = parent_[parent_[g]];
      g = parent_[g];
    }
    groupOf_[static_cast<std::size_t>(q)] = g;
    return g;
  }

  void unlink(int g) {
    if (prev_[g] >= 0) next_[prev_[g]] = next_[g];
    if (next_[g] >= 0) prev_[next_[g]] = prev_[g];
  }

  void mergeInto(int g, int r) {
    unlink(g);
    parent_[g] = r;
    members_[r] += members_[g];
  }

  std::vector<int> groupOf_;
  std::vector<double> key_;
  std::vector<int> members_;
  std::vector<int> parent_;
  std::vector<int> prev_;
  std::vector<int> next_;
};

}  // namespace

void equaliseMagnitudes(double* values, int count, double eps) {
  if (count <= 0) return;
  try {
    MagnitudeGroups groups(values, count);
    std::vector<double> final(static_cast<std::size_t>(count), 0.0);
    for (int p = 0; p < count; ++p) {
      if (p % 3 == 0) {
        for (int q = p - 3; q >= 0 && q < p; ++q) {
          if (groups.tracked(q)) final[static_cast<std::size_t>(q)] = groups.release(q);
        }
      }
      if (!groups.tracked(p) || groups.magnitude(p) == 0.0) continue;
      groups.absorbNeighbours(p, eps);
    }
    for (int q = count - (count - 1) % 3 - 1; q < count; ++q) {
      if (q >= 0 && groups.tracked(q)) final[static_cast<std::size_t>(q)] = groups.release(q);
    }
    for (int q = 0; q < count; ++q) {
      if (!groups.tracked(q)) continue;
      const double m = final[static_cast<std::size_t>(q)];
      if (m != std::fabs(values[q])) values[q] = values[q] < 0.0 ? -m : m;
    }
  } catch (const std::bad_alloc&) {
    equaliseMagnitudesDirect(values, count, eps);
  }
}

}  // namespace corvin
