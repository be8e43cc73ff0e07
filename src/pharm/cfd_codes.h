// CFD codes: the int32 that names a centre's chemical function, the built-in name tables and the
// predicates the template parser and the matcher share.
//
//   0 and 0x80000000   unused centre ("UNUSED_CFD")
//   1 .. 112           element, by atomic number
//   501, 502, 503      group kinds
//   bit 31 set         a set of function flags in bits 0 .. 30; 0xC0000000 is an excluded volume
#pragma once

#include <array>
#include <cstdint>

namespace corvin {

// Reinterprets the 32 bits of a hexadecimal code as the signed int32 the records carry.
constexpr std::int32_t cfdBits(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

inline constexpr std::int32_t kUnusedCode = 0;
inline constexpr std::int32_t kUnusedFlagCode = cfdBits(0x80000000u);
inline constexpr std::int32_t kEmptyCode = cfdBits(0xC0000000u);     // excluded volume
inline constexpr std::int32_t kHphobeCode = cfdBits(0x8000FF00u);    // any hydrophobe
inline constexpr std::int32_t kFlagBitsMask = 0x7FFFFFFF;            // the function flags of a flag code
inline constexpr std::int32_t kRingGroupCode = 501;
inline constexpr std::int32_t kTerminalGroupCode = 502;
inline constexpr std::int32_t kInternalGroupCode = 503;
inline constexpr std::int32_t kLastElement = 112;

// A buffer handed to getCFDstring must hold the longest composed name (179 characters) and its
// terminator.
inline constexpr int kCfdNameBufferSize = 180;

// Priorities of template centres.
inline constexpr std::int32_t kPriorityMustExist = 0;
inline constexpr std::int32_t kPriorityMustFit = 1;
inline constexpr std::int32_t kPriorityNearFit = 2;
inline constexpr std::int32_t kPriorityMustExistToo = 3;
inline constexpr std::int32_t kPriorityOkToMiss = 4;
inline constexpr std::int32_t kPriorityIgnore = 5;

constexpr bool isUnusedCode(std::int32_t code) { return code == kUnusedCode || code == kUnusedFlagCode; }

// The codes of a second part: an empty or direction point that travels with its owner centre.
inline constexpr std::array<std::int32_t, 6> kSecondPartCodes = {
    cfdBits(0x80000002u), cfdBits(0x80000040u), cfdBits(0x80000042u),
    cfdBits(0x80000080u), cfdBits(0x80020000u), cfdBits(0x80020042u)};

constexpr bool isSecondPartCode(std::int32_t code) {
  for (std::int32_t c : kSecondPartCodes)
    if (c == code) return true;
  return false;
}

// One row of a name table: a code and its name.
struct CfdNameEntry {
  std::int32_t code;
  char name[32];
};

// Names of combined flag sets, searched first.
extern const std::array<CfdNameEntry, 8> cfdComboNames;
// Names of single flags and of the group kinds, in the order composed names list them.
extern const std::array<CfdNameEntry, 18> cfdFlagNames;
// Names of template priorities (the code field holds the priority); 5 has no name.
extern const std::array<CfdNameEntry, 5> cfdPriorityNames;

}  // namespace corvin
