/*
 * Formats report text into a bounded stack buffer and passes it to one process-wide callback.
 * Installing null silences output, though formatting still runs and returns its result.
 */
#include "output/channel.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "export.h"

namespace corvin {

AlignOutputCB alignOutputCallback = &defaultAlignOutput;

int defaultAlignOutput(const char* text) {
  std::fputs(text, stdout);
  // A lone "." or newline is flushed at once; longer text waits in the stdio buffer.
  if (text[0] != '\0' && text[1] == '\0' && text[0] != ' ') std::fflush(stdout);
  return 0;
}

int alignOutput(const char* format, ...) {
  char buffer[kOutputBufferSize];
  buffer[0] = '\0';
  buffer[kOutputMaxText - 1] = '\0';
  buffer[kOutputMaxText] = '\0';
  buffer[kOutputMaxText + 1] = '\0';

  std::va_list args;
  va_start(args, format);
  // A bound of 2047 keeps at most 2046 characters and terminates at position 2046.
  const int written = std::vsnprintf(buffer, kOutputMaxText + 1, format, args);
  va_end(args);
  if (written < 0) buffer[0] = '\0';
  // vsnprintf reports the untruncated length, so 3000 yields -1.
  const int result = (written < 0 || written > kOutputMaxText) ? -1 : written;

  if (alignOutputCallback != nullptr) alignOutputCallback(buffer);
  return result;
}

}  // namespace corvin

CORVIN_EXPORT int SetAlignOutputCB(AlignOutputCB cb) {
  corvin::alignOutputCallback = cb;
  if (cb == nullptr) return 0;
  const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cb));
  // Keeps a non-null callback from returning 0, the result for null.
  return low == 0 ? 1 : static_cast<int>(low);
}

CORVIN_EXPORT int isSetAlignOutputSet(void) { return corvin::alignOutputCallback != nullptr ? 1 : 0; }
