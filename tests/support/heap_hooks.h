// Test support around the heap: makes one chosen allocation of the code under test throw
// std::bad_alloc, so the recovery paths of allocation failures can be exercised, and counts the
// bytes the code under test asks for. The test binary replaces the global operator new with a
// counting one; it behaves normally while no FailNthAllocation is alive.
#pragma once

#include <cstddef>

namespace corvin::test {

// Sums the sizes of every allocation made while it is alive (what was asked for, released or not:
// an upper bound of the peak).
class CountAllocatedBytes {
 public:
  CountAllocatedBytes();
  ~CountAllocatedBytes();
  CountAllocatedBytes(const CountAllocatedBytes&) = delete;
  CountAllocatedBytes& operator=(const CountAllocatedBytes&) = delete;

  std::size_t bytes() const;
};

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
