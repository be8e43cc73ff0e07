// The equal-magnitude pass of coordinate cleaning: walking the coordinates in order, every later
// coordinate (from the first coordinate of the current atom on) whose magnitude lies within eps of
// the current one's takes that magnitude, keeping its sign.
#pragma once

namespace corvin {

// Fast form: groups coordinates of equal magnitude in sorted order and merges neighbouring groups,
// O(n log n). Falls back to the direct form when its working memory cannot be had.
void equaliseMagnitudes(double* values, int count, double eps);

// Direct form, quadratic in count; gives the very same result.
void equaliseMagnitudesDirect(double* values, int count, double eps);

}  // namespace corvin
