#include "thermo/symmetry_number.h"

#include <climits>

#include "fortran/strings.h"
#include "output/text_compare.h"

namespace corvin::thermo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of text, saturated at INT_MAX.
int leadingNumber(const char* text) {
  long long value = 0;
  for (const char* p = text; isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so value never grows far enough to overflow long long.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

// Principal orders of the cubic and icosahedral families.
constexpr int kTetrahedralOrder = 3;
constexpr int kOctahedralOrder = 4;
constexpr int kIcosahedralOrder = 5;

// The code "S2N", whose order is half the improper order (its '2' is no order).
bool isHalfOrderCode(const char* pg) { return pg[1] == '2' && asciiUpper(pg[2]) == 'N'; }

// Sk of even k holds the rotations of C(k/2); of odd k it is Ckh, with the rotations of Ck.
double improperSymmetryNumber(int k) {
  if (k < 2) return 1.0;
  return k % 2 == 0 ? k / 2 : k;
}

}  // namespace

int symmetryOrder(const char* pg, int n) {
  if (n >= 1) return n;
  if (pg[0] == '\0' || (pg[0] == 'C' && pg[1] == '1' && pg[2] == '\0')) return 1;
  const int read = isDigit(pg[1]) ? leadingNumber(pg + 1) : 1;
  return read >= 1 ? read : 1;
}

bool isLinearGroup(const char* pg) {
  return textNCaseCmp(pg, "CIV", 3) == 0 || textNCaseCmp(pg, "DIH", 3) == 0;
}

double symmetryNumber(const char* pg, int order) {
  if (textNCaseCmp(pg, "DIH", 3) == 0) return 2.0;
  if (textNCaseCmp(pg, "CIV", 3) == 0) return 1.0;
  const double n = order;
  const bool axisNamed = pg[0] != '\0' && (isDigit(pg[1]) || pg[1] == 'N');
  switch (asciiUpper(pg[0])) {
    case 'C': return n;
    case 'D': return axisNamed ? 2.0 * n : n;
    case 'S': return isDigit(pg[1]) && !isHalfOrderCode(pg) ? improperSymmetryNumber(leadingNumber(pg + 1)) : n;
    case 'T': return 4.0 * kTetrahedralOrder;
    case 'O': return 6.0 * kOctahedralOrder;
    case 'I': return 12.0 * kIcosahedralOrder;
    default: return n;
  }
}

}  // namespace corvin::thermo
