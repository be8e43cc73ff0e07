/*
 * Hashes an element key by mixing kind and order into one word, then folding in the direction
 * words one after another, so their order matters.
 */
#include "symmetry/element_table.h"

namespace corvin {

std::size_t hashOf(const ElementKey& e) {
  const auto mix = [](std::uint64_t x) {  // a splitmix64 finaliser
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

}  // namespace corvin
