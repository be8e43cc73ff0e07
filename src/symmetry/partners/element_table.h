// A flat open-addressing table keyed by element tests: what a partner cache remembers about the
// tests on one set of atoms. Keys compare bit for bit; there is no removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvin {

// An element test: its kind (never 0), its order and its axis or normal (zero for the inversion).
struct ElementKey {
  int kind;
  int order;
  std::uint64_t direction[3];
  bool operator==(const ElementKey& o) const {
    return kind == o.kind && order == o.order && direction[0] == o.direction[0] &&
           direction[1] == o.direction[1] && direction[2] == o.direction[2];
  }
};

// Directions differ in their low bits, so every word is mixed in full (a splitmix64 finaliser).
inline std::size_t hashOf(const ElementKey& e) {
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

template <class Value>
class ElementTable {
 public:
  // The table doubles from 64 slots while it is three quarters full, up to maxSlots (a power of
  // two); at that size it fills to seven eighths and then takes no new keys.
  explicit ElementTable(std::size_t maxSlots) : maxSlots_(maxSlots) {}

  const Value* find(const ElementKey& e) const {
    if (slots_.empty()) return nullptr;
    const std::size_t i = probe(slots_, e);
    return slots_[i].key.kind != 0 ? &slots_[i].value : nullptr;
  }

  // The value kept for e, entered as fresh when e is new; nullptr when a new key finds the table
  // full. May throw std::bad_alloc, leaving the table as it was.
  Value* insert(const ElementKey& e, const Value& fresh) {
    if (!slots_.empty()) {
      Slot& s = slots_[probe(slots_, e)];
      if (s.key.kind != 0) return &s.value;
    }
    const std::size_t size = slots_.size();
    if (4 * (used_ + 1) > 3 * size) {
      if (size < maxSlots_) {
        regrow(size == 0 ? kFirstSlots : 2 * size);
      } else if (8 * (used_ + 1) > 7 * size) {
        return nullptr;
      }
    }
    Slot& s = slots_[probe(slots_, e)];
    s = Slot{e, fresh};
    ++used_;
    return &s.value;
  }

 private:
  struct Slot {
    ElementKey key;  // kind 0: empty
    Value value;
  };
  static constexpr std::size_t kFirstSlots = 64;

  // The slot holding e, or the empty one where it would go.
  static std::size_t probe(const std::vector<Slot>& slots, const ElementKey& e) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hashOf(e) & mask;
    while (slots[i].key.kind != 0 && !(slots[i].key == e)) i = (i + 1) & mask;
    return i;
  }

  void regrow(std::size_t size) {
    std::vector<Slot> grown(size, Slot{ElementKey{0, 0, {0, 0, 0}}, Value{}});
    for (const Slot& s : slots_) {
      if (s.key.kind != 0) grown[probe(grown, s.key)] = s;
    }
    slots_.swap(grown);
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::size_t maxSlots_;
};

}  // namespace corvin
