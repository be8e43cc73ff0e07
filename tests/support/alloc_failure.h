// Test support: makes one chosen heap allocation of the code under test throw std::bad_alloc, so
// the recovery paths of allocation failures can be exercised. The test binary replaces the global
// operator new with a counting one; it behaves normally while no FailNthAllocation is alive.
#pragma once

namespace corvin::test {

class FailNthAllocation {
 public:
  // The allocation with 0-based index k, counted from construction, throws std::bad_alloc.
  explicit FailNthAllocation(long k);
  ~FailNthAllocation();
  FailNthAllocation(const FailNthAllocation&) = delete;
  FailNthAllocation& operator=(const FailNthAllocation&) = delete;

  // Whether the chosen allocation was reached.
  bool fired() const;
};

}  // namespace corvin::test
