// The library's 3-vector and 3 x 3 matrix. A Mat3 is column-major, as the reference-style routines
// store their matrices: element (row r, column c), both from 0, at r + 3 c.
#pragma once

#include <array>

namespace corvin {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<double, 9>;

}  // namespace corvin
