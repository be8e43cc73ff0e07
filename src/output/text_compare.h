// Case-insensitive comparison of NUL-terminated texts, folding ASCII letters to lower case.
#pragma once

namespace corvin {

// 0 when equal apart from the case of ASCII letters, else negative or positive by the first
// differing folded character.
int textCaseCmp(const char* a, const char* b);

// The same over at most the first n characters, stopping at a terminator.
int textNCaseCmp(const char* a, const char* b, int n);

}  // namespace corvin
