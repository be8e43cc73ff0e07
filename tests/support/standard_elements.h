// Test support for the point-group search: the generating elements of each group in its standard
// orientation (main axis along z, second characteristic axis along x), built from geometry
// alone, and the check that an element carries a molecule onto itself.
#pragma once

#include <string>
#include <vector>

#include "support/group_kit.h"

namespace corvin::test {

// True when a carries every atom onto a distinct atom of the same type within dist.
bool mapsOntoItself(const groupkit::Mat3& a, const std::vector<double>& xyz,
                    const std::vector<int>& types, double dist);

// Generators of the group code (three characters) with order n in standard orientation, as
// alternatives where the frame leaves a choice: which coordinate plane is the mirror of Cs, and
// to which side the tilted axes of the tetrahedral and icosahedral groups lean. The molecule has
// the group in standard orientation when every generator of one alternative maps it.
std::vector<std::vector<groupkit::Mat3>> standardGenerators(const std::string& code, int n);

bool hasStandardElements(const std::string& code, int n, const std::vector<double>& xyz,
                         const std::vector<int>& types, double dist);

}  // namespace corvin::test
