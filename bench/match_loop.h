// The timed loop shared by the matching benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "corvin/pharm.h"

namespace corvin::bench {

// Times getCfdMatches of mol against a template made from tmpl (mode 4, no collision check, mirror
// images on); kept gets the number of matches of the last call. Returns false, with the state
// skipped, when getPharm refuses the template; a refused matching skips the state and ends the loop.
bool timeMatching(benchmark::State& state, const std::vector<CfdCenter>& tmpl, const std::vector<CfdCenter>& mol,
                  int& kept);

}  // namespace corvin::bench
