// Default centre radii of the rigid alignment, by atomic number.
#pragma once

#include <array>
#include <cstddef>

namespace corvin {

// Number of tabulated atomic numbers (1 to 118).
inline constexpr int kAlignRadiiCount = 118;

// Radius given to a centre whose atomic number has no entry (0, negative, pseudo codes).
inline constexpr double kAlignFallbackRadius = 1.6;

// Radii in angstrom; entry ian - 1 belongs to atomic number ian.
extern const std::array<double, kAlignRadiiCount> alignDefaultRadii;

// The tabulated radius for ian in 1..118, otherwise kAlignFallbackRadius. Inline, so that a loop over
// records keeps its state in registers.
inline double alignDefaultRadius(int ian) {
  if (ian >= 1 && ian <= kAlignRadiiCount) return alignDefaultRadii[static_cast<std::size_t>(ian - 1)];
  return kAlignFallbackRadius;
}

}  // namespace corvin
