/*
 * Replaces global operator new so that a scoped object can make one chosen allocation throw
 * std::bad_alloc.
 */
#include "support/alloc_failure.h"

#include <cstdlib>
#include <new>

namespace {

long countdown = -1;  // allocations left before the failing one; -1 when disarmed
bool reached = false;

}  // namespace

void* operator new(std::size_t size) {
  // With k = 2, two allocations pass, the third finds 0 and throws, and the -1 left lets later
  // ones through.
  if (countdown >= 0 && countdown-- == 0) {
    reached = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhaustion.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace corvin::test {

FailNthAllocation::FailNthAllocation(long k) {
  reached = false;
  countdown = k;
}

// Disarms a count that never ran out.
FailNthAllocation::~FailNthAllocation() { countdown = -1; }

bool FailNthAllocation::fired() const { return reached; }

}  // namespace corvin::test
