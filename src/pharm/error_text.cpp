/*
 * Formats failure messages into a caller's buffer; both variadic functions pass their arguments to
 * writeMessageV, which alone handles NULL and the size limit.
 */
#include "pharm/error_text.h"

#include <cstdarg>
#include <cstdio>

namespace corvin {

void clearMessage(char* errbuf) {
  if (errbuf != nullptr) errbuf[0] = '\0';
}

void writeMessageV(char* errbuf, const char* format, std::va_list args) {
  if (errbuf == nullptr) return;
  // A message that was cut returns its full length, not a negative value, so it is kept; only a
  // formatting error empties the buffer.
  if (std::vsnprintf(errbuf, kErrorBufferSize, format, args) < 0) errbuf[0] = '\0';
}

void writeMessage(char* errbuf, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writeMessageV(errbuf, format, args);
  va_end(args);
}

int failWith(char* errbuf, int code, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writeMessageV(errbuf, format, args);
  va_end(args);
  return code;
}

}  // namespace corvin
