// Test support for the pharmacophore family: template rows and an owning handle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corvin/pharm.h"

namespace corvin::test {

// A centre row; radius, weight and priority default to 1.0, 1.0 and NEAR_FIT (2).
CfdCenter centerRow(int code, int group, double x, double y, double z, double radius = 1.0,
                    double weight = 1.0, int priority = 2);

// Releases the template when it goes out of scope.
using PharmPtr = std::unique_ptr<Pharm, int (*)(Pharm*)>;

// getPharm on the rows; the message (empty on success) goes to *message when given.
PharmPtr makePharm(const std::vector<CfdCenter>& rows, int verbosity = 0, std::string* message = nullptr);

}  // namespace corvin::test
