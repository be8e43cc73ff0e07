// The one-line failure message of a pharmacophore call, written into the caller's errbuf.
#pragma once

#include <cstdarg>

namespace corvin {

// Size of every errbuf of the family: a message keeps at most 255 characters and its terminator.
inline constexpr int kErrorBufferSize = 256;

// Makes errbuf empty; NULL is allowed.
void clearMessage(char* errbuf);

// Formats the message into errbuf, cut to 255 characters and always terminated; NULL is allowed.
void writeMessage(char* errbuf, const char* format, ...) __attribute__((format(printf, 2, 3)));
void writeMessageV(char* errbuf, const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));

// writeMessage, then returns code: `return failWith(errbuf, 7, "...", ...);`
int failWith(char* errbuf, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace corvin
