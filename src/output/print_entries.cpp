#include "output/print_entries.h"

#include <cstring>

#include "output/channel.h"

namespace corvin {
namespace {

constexpr int kWorkSize = 132;
constexpr int kWorkMaxText = kWorkSize - 1;

// Copies, trims to keep at least minKeep characters (no trimming when minKeep < 0), and rewrites
// escapes. The result is terminated inside text.
void prepare(const char* src, int len, int minKeep, char (&text)[kWorkSize]) {
  int n = 0;
  const int limit = len < kWorkMaxText ? len : kWorkMaxText;
  while (n < limit) {
    const auto c = static_cast<signed char>(src[n]);
    if (c < 32 || c == 127) break;
    text[n] = src[n];
    ++n;
  }
  if (minKeep >= 0) {
    while (n > minKeep && text[n - 1] == ' ') --n;
  }
  text[n] = '\0';

  int out = 0;
  for (int in = 0; in < n; ++in) {
    if (text[in] == '\\' && in + 1 < n && (text[in + 1] == 'n' || text[in + 1] == '\\')) {
      text[out++] = text[in + 1] == 'n' ? '\n' : '\\';
      ++in;
    } else {
      text[out++] = text[in];
    }
  }
  text[out] = '\0';
}

enum class Arg { Real, Integer };

// Skips a run of digits; false when their value exceeds the longest text the channel keeps (the C
// library would build the whole field, gigabytes for a precision of 10 digits, before the cut).
bool skipFieldSize(const char*& p) {
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kOutputMaxText) return false;
  }
  return true;
}

// True when text holds exactly one conversion and it consumes an argument of the given kind:
// flags, a width and a precision in digits (each at most 2046), then one of the conversions below
// ("%%" is literal).
bool isSingleConversionFormat(const char* text, Arg kind) {
  int conversions = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    if (!skipFieldSize(p)) return false;
    if (*p == '.') {
      ++p;
      if (!skipFieldSize(p)) return false;
    }
    if (kind == Arg::Real && *p == 'l') ++p;
    if (*p == '\0') return false;
    const char* allowed = kind == Arg::Real ? "fFeEgGaA" : "diouxXc";
    if (std::strchr(allowed, *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

}  // namespace

int prtline_(const char* text, int len) {
  char work[kWorkSize];
  prepare(text, len, 2, work);
  return alignOutput("%s\n", work);
}

int prtstr_(const char* text, int len) {
  char work[kWorkSize];
  prepare(text, len, -1, work);
  return alignOutput("%s", work);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

int prtreal_(const char* format, const double* value, int len) {
  char work[kWorkSize];
  prepare(format, len, 1, work);
  if (!isSingleConversionFormat(work, Arg::Real)) return alignOutput("%s", work);
  return alignOutput(work, *value);
}

int prtint_(const char* format, const int* value, int len) {
  char work[kWorkSize];
  prepare(format, len, 1, work);
  if (!isSingleConversionFormat(work, Arg::Integer)) return alignOutput("%s", work);
  return alignOutput(work, *value);
}

#pragma GCC diagnostic pop

}  // namespace corvin
