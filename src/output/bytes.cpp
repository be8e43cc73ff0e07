#include "output/bytes.h"

#include <cstdint>
#include <cstring>

namespace corvin {

namespace {
constexpr int kBulkCopyThreshold = 3200;
}

void copyBytes(const void* src, void* dst, int n) {
  if (n <= 0) return;
  const auto s = reinterpret_cast<std::uintptr_t>(src);
  const auto d = reinterpret_cast<std::uintptr_t>(dst);
  const std::uintptr_t gap = s > d ? s - d : d - s;
  if (n > kBulkCopyThreshold && gap > static_cast<std::uintptr_t>(n)) {
    std::memcpy(dst, src, static_cast<std::size_t>(n));
    return;
  }
  // volatile keeps the compiler from turning the forward loop into memmove, whose result differs
  // on an overlap.
  const volatile unsigned char* from = static_cast<const unsigned char*>(src);
  volatile unsigned char* to = static_cast<unsigned char*>(dst);
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

void zeroBytes(void* block, int n) {
  if (n > 0) std::memset(block, 0, static_cast<std::size_t>(n));
}

void zerobytes_(const int* n, void* block) { zeroBytes(block, *n); }

}  // namespace corvin
