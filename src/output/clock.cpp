#include "output/clock.h"

#include <chrono>
#include <cstdint>

namespace corvin {
namespace {

using Counter = std::chrono::steady_clock;

std::int64_t readCounter() { return Counter::now().time_since_epoch().count(); }

// The start count, read once for the process at the first use (the initialisation of a local
// static is safe when several threads get there at once).
std::int64_t startCount() {
  static const std::int64_t start = readCounter();
  return start;
}

}  // namespace

int initElapsedClock() {
  startCount();
  return kClockCounterMode;
}

double elapsedSeconds() {
  constexpr double period = static_cast<double>(Counter::period::num) / static_cast<double>(Counter::period::den);
  const std::int64_t start = startCount();  // before the reading, so the first reading is near 0
  return static_cast<double>(readCounter() - start) * period;
}

}  // namespace corvin
