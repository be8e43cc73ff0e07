// Print entries of the reference-style symmetry routines: a fixed-length text by address with its
// hidden length last. The text is copied up to its length or its first unprintable byte (at most
// 131 characters), trailing blanks are trimmed, and the escapes \n and \\ are rewritten.
#pragma once

namespace corvin {

// The text and a newline; trailing blanks trimmed down to at least 2 characters.
int prtline_(const char* text, int len);
// The text as it stands, trailing blanks kept.
int prtstr_(const char* text, int len);
// The text as a format for one double (or one int); trailing blanks trimmed down to 1 character.
// A text that is not a format with exactly one matching conversion (width and precision at most
// 2046) is printed literally.
int prtreal_(const char* format, const double* value, int len);
int prtint_(const char* format, const int* value, int len);

}  // namespace corvin
