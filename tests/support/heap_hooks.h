// Test support around the heap: makes one chosen heap allocation of the code under test throw
// std::bad_alloc, or every large one, so that the recovery paths of allocation failures can be
// exercised, and counts the bytes the code under test asks for. The test binary replaces the global
// operator new with a counting one; it behaves normally while no FailNthAllocation or
// RefuseAllocationsAbove is alive.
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


// Every allocation of more than `bytes` throws std::bad_alloc while it is alive (memory pressure
// that only the large blocks feel).
class RefuseAllocationsAbove {
 public:
  explicit RefuseAllocationsAbove(unsigned long bytes);
  ~RefuseAllocationsAbove();
  RefuseAllocationsAbove(const RefuseAllocationsAbove&) = delete;
  RefuseAllocationsAbove& operator=(const RefuseAllocationsAbove&) = delete;

  // The allocations refused so far.
  long refused() const;
};

// Refuses allocation k of run(result) for k = 0, stride, 2 stride, ... until a run makes no more
// than k allocations; result is made afresh by prepare() before each run (outside the count), and
// check(k, result) sees every run whose allocation was refused. Returns the k at which the runs
// stopped, an upper bound of the allocations of the unfailed run.
template <class Prepare, class Run, class Check>
long sweepAllocations(Prepare prepare, Run run, Check check, long stride = 1) {
  for (long k = 0;; k += stride) {
    auto result = prepare();
    bool fired;
    {
      FailNthAllocation fail(k);
      run(result);
      fired = fail.fired();
    }
    if (!fired) return k;
    check(k, result);
  }
}

}  // namespace corvin::test
