// Elapsed-seconds clock for diagnostic timing. Only differences of two readings mean anything.
#pragma once

namespace corvin {

// Mode of the clock: 0 before the first use; this library always initialises to 3 (a monotonic
// high-resolution counter whose zero is the first use).
inline constexpr int kClockCounterMode = 3;

// Chooses the mode and records the start count on the first call; returns the mode.
int initElapsedClock();

// Seconds since the clock was initialised (initialising it on first use).
double elapsedSeconds();

}  // namespace corvin
