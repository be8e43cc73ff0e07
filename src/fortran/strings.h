// Blank-padded character strings of the reference calling style: a text travels as an address
// and a length, with no terminator, and a shorter text compares as if padded with blanks.
// Case folding is ASCII-only and never consults the C locale.
#pragma once

#include <cstddef>

namespace corvin {

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares a (alen characters) with b (blen characters), the shorter padded with blanks.
// Returns <0, 0 or >0 by the first differing character, as unsigned bytes.
inline int paddedCompare(const char* a, int alen, const char* b, int blen) {
  if (alen < 0) alen = 0;
  if (blen < 0) blen = 0;
  const int n = alen > blen ? alen : blen;
  for (int i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(i < alen ? a[i] : ' ');
    const unsigned char cb = static_cast<unsigned char>(i < blen ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

inline bool paddedEqual(const char* a, int alen, const char* b, int blen) {
  return paddedCompare(a, alen, b, blen) == 0;
}

// Copies src (slen characters) into dst (dlen characters): cut when longer, blank-padded when
// shorter. Nothing is written past dst[dlen - 1].
inline void paddedCopy(char* dst, int dlen, const char* src, int slen) {
  if (slen < 0) slen = 0;
  for (int i = 0; i < dlen; ++i) dst[i] = i < slen ? src[i] : ' ';
}

// 1-based position of the first occurrence of needle in hay, 0 when absent (an empty needle is
// found at position 1).
inline int paddedIndex(const char* hay, int hlen, const char* needle, int nlen) {
  if (nlen <= 0) return 1;
  for (int i = 0; i + nlen <= hlen; ++i) {
    int k = 0;
    while (k < nlen && hay[i + k] == needle[k]) ++k;
    if (k == nlen) return i + 1;
  }
  return 0;
}

// Length of the text without its trailing blanks.
inline int trimmedLength(const char* s, int len) {
  while (len > 0 && s[len - 1] == ' ') --len;
  return len < 0 ? 0 : len;
}

}  // namespace corvin
