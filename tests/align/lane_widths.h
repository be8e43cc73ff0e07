// Runs a test at both widths of the objective's evaluation: four centres at a time (where the
// processor has AVX) and two at a time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "align/objective_terms.h"

namespace corvin::test {

class LaneWidths : public ::testing::TestWithParam<bool> {
 protected:
  LaneWidths() {
    if (GetParam()) narrow_.emplace();
  }

 private:
  std::optional<objective::NarrowLanes> narrow_;
};

inline std::string laneWidthName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "TwoWide" : "Widest";
}

}  // namespace corvin::test
