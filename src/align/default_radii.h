// Default centre radii of the rigid alignment, by atomic number.
#pragma once

#include <array>

namespace corvin {

// Number of tabulated atomic numbers (1 to 118).
inline constexpr int kAlignRadiiCount = 118;

// Radius given to a centre whose atomic number has no entry (0, negative, pseudo codes).
inline constexpr double kAlignFallbackRadius = 1.6;

// Radii in angstrom; entry ian - 1 belongs to atomic number ian.
extern const std::array<double, kAlignRadiiCount> alignDefaultRadii;

// The tabulated radius for ian in 1..118, otherwise kAlignFallbackRadius.
double alignDefaultRadius(int ian);

}  // namespace corvin
