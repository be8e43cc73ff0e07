// The process-wide output channel: the callback pointer, the printf-style formatter every report
// goes through, and the standard-output writer installed at load.
#pragma once

#include "corvin/output.h"

namespace corvin {

// Size of the formatting buffer and the longest text it keeps.
inline constexpr int kOutputBufferSize = 2048;
inline constexpr int kOutputMaxText = 2046;

// The installed callback; NULL silences the channel.
extern AlignOutputCB alignOutputCallback;

// Formats into a 2048-byte frame buffer and hands the text to the callback once (even when
// empty). Returns the text length, or -1 when the text was cut at 2046 characters.
int alignOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the text to standard output; flushes when the text is one non-blank character.
int defaultAlignOutput(const char* text);

}  // namespace corvin
