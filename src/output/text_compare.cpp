/*
 * Walks two texts in step and returns at the first pair of folded characters that differ, or at a
 * shared terminator, so neither text is read past its end.
 */
#include "output/text_compare.h"

#include "fortran/strings.h"

namespace corvin {

int textNCaseCmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    const auto ca = static_cast<unsigned char>(asciiLower(a[i]));
    const auto cb = static_cast<unsigned char>(asciiLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
  return 0;
}

int textCaseCmp(const char* a, const char* b) {
  for (int i = 0;; ++i) {
    const auto ca = static_cast<unsigned char>(asciiLower(a[i]));
    const auto cb = static_cast<unsigned char>(asciiLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
}

}  // namespace corvin
