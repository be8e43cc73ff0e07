/*
 * Measures seconds on a steady clock from the first call, which fixes the start count once;
 * clockMode guards against resetting it.
 */
#include "output/clock.h"

#include <chrono>
#include <cstdint>

namespace corvin {
namespace {

using Counter = std::chrono::steady_clock;

int clockMode = 0;
std::int64_t startCount = 0;
double counterPeriod = 1.0;

std::int64_t readCounter() { return Counter::now().time_since_epoch().count(); }

}  // namespace

int initElapsedClock() {
  if (clockMode != 0) return clockMode;
  // Seconds per tick: a period of 1/1000000000 turns 2500000000 ticks into 2.5.
  counterPeriod = static_cast<double>(Counter::period::num) / static_cast<double>(Counter::period::den);
  startCount = readCounter();
  clockMode = kClockCounterMode;
  return clockMode;
}

double elapsedSeconds() {
  initElapsedClock();
  return static_cast<double>(readCounter() - startCount) * counterPeriod;
}

}  // namespace corvin
