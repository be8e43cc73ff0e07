#include "support/heap_hooks.h"

#include <cstdlib>
#include <new>

namespace {

long countdown = -1;  // allocations left before the failing one; -1 when disarmed
bool reached = false;
bool counting = false;          // whether a CountAllocatedBytes is alive
std::size_t bytesAsked = 0;     // bytes asked for while counting
std::size_t largest = static_cast<std::size_t>(-1);  // allocations above this size are refused
long refusedLarge = 0;

}  // namespace

// Every unaligned form of the global allocation functions is replaced, so that each pair of
// allocation and release goes through malloc and free (a sanitizer's own forms would otherwise
// meet ours and report a mismatch).
namespace {

void* allocate(std::size_t size) {
  if (countdown >= 0 && countdown-- == 0) {
    reached = true;
    throw std::bad_alloc();
  }
  if (size > largest) {
    ++refusedLarge;
    throw std::bad_alloc();
  }
  if (counting) bytesAsked += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace corvin::test {

FailNthAllocation::FailNthAllocation(long k) {
  reached = false;
  countdown = k;
}

FailNthAllocation::~FailNthAllocation() { countdown = -1; }

bool FailNthAllocation::fired() const { return reached; }

CountAllocatedBytes::CountAllocatedBytes() {
  bytesAsked = 0;
  counting = true;
}

CountAllocatedBytes::~CountAllocatedBytes() { counting = false; }

std::size_t CountAllocatedBytes::bytes() const { return bytesAsked; }

RefuseAllocationsAbove::RefuseAllocationsAbove(unsigned long bytes) {
  refusedLarge = 0;
  largest = bytes;
}

RefuseAllocationsAbove::~RefuseAllocationsAbove() { largest = static_cast<std::size_t>(-1); }

long RefuseAllocationsAbove::refused() const { return refusedLarge; }

}  // namespace corvin::test
