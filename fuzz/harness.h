// What every fuzz target shares: an output sink that checks each piece the channel delivers, and a
// check that turns a broken promise of the library into a crash the fuzzer records.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvin/output.h"

namespace corvin::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::corvin::fuzz::fail(#cond, __FILE__, __LINE__))

// Every piece is a terminated text of at most 2046 characters; strlen walks it, so a missing
// terminator shows as an out-of-bounds read.
inline int checkingSink(const char* text) {
  FUZZ_CHECK(text != nullptr);
  FUZZ_CHECK(std::strlen(text) <= 2046);
  return 0;
}

// With FUZZ_TRACE set in the environment the pieces also go to standard error, for reading a
// reproduced input's traces.
inline int tracingSink(const char* text) {
  checkingSink(text);
  std::fputs(text, stderr);
  return 0;
}

inline void installSink() { SetAlignOutputCB(std::getenv("FUZZ_TRACE") != nullptr ? &tracingSink : &checkingSink); }

inline bool allFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// A one-line message buffer of 256 bytes is terminated inside its bounds.
inline bool terminatedWithin(const char* buffer, std::size_t size) {
  return std::memchr(buffer, '\0', size) != nullptr;
}

}  // namespace corvin::fuzz
