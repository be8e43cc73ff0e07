// Reads the iteration lines of the superposition minimiser's trace.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvin::test {

// One iteration line: "Iteration: F<n> = <F> (<S2>) <delx> <gnorm> [<tests>] <mark> <<nfev>><kind> [<marks>] {...}".
struct IterationLine {
  double delx = 0.0, gnorm = 0.0;
  std::string tests, mark, marks;
  int nfev = 0;
  char kind = '?';

  // The convergence counter when the line shows it (a number), else 0.
  int conv() const { return !mark.empty() && mark[0] >= '0' && mark[0] <= '9' ? std::atoi(mark.c_str()) : 0; }
  bool passed(int test) const { return tests[static_cast<std::size_t>(test - 1)] != ' '; }
};

inline std::vector<IterationLine> iterationLines(const std::vector<std::string>& lines) {
  std::vector<IterationLine> out;
  for (const std::string& line : lines) {
    if (line.rfind("Iteration: F", 0) != 0 || line.rfind("Iteration: Fxxx", 0) == 0) continue;
    const std::size_t paren = line.find(')');
    const std::size_t tests = line.find('[');
    const std::size_t lt = line.find(" <", tests + 8);
    const std::size_t gt = line.find('>', lt);
    const std::size_t close = line.find(']', gt);
    if (paren == std::string::npos || tests == std::string::npos || lt == std::string::npos ||
        gt == std::string::npos || close == std::string::npos) {
      ADD_FAILURE() << "unreadable iteration line: " << line;
      continue;
    }
    IterationLine it;
    char* end = nullptr;
    it.delx = std::strtod(line.c_str() + paren + 1, &end);
    it.gnorm = std::strtod(end, nullptr);
    it.tests = line.substr(tests + 1, 5);
    it.mark = line.substr(tests + 8, lt - tests - 8);
    it.marks = line.substr(gt + 4, close - gt - 4);
    it.nfev = std::stoi(line.substr(lt + 2, gt - lt - 2));
    it.kind = line[gt + 1];
    out.push_back(it);
  }
  return out;
}

}  // namespace corvin::test
