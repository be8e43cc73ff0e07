// Element symbols for atomic numbers 0 ("Du", a dummy atom) to 112 ("Cn").
#pragma once

#include <array>
#include <cstdint>

namespace corvin {

// Slot of one symbol: at most two letters and a terminator.
struct ElementSymbolSlot {
  char text[4];
};
extern const std::array<ElementSymbolSlot, 113> elementSymbols;

// Atomic number of the one- or two-letter symbol held by text, in either case in every place;
// 0 for anything else ("Du" included) and for NULL.
std::int32_t elementNumber(const char* text);

// The symbol of an atomic number from 0 to 112. With a buffer (3 bytes at least) the symbol is
// copied into it and the buffer returned; without, a pointer into elementSymbols. Outside 0..112:
// NULL without a buffer, the buffer made empty with one.
const char* elementSymbol(std::int32_t number, char* buffer);

}  // namespace corvin
