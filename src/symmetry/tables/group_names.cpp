#include "symmetry/tables/group_names.h"

#include <array>
#include <cstring>

#include "export.h"
#include "fortran/strings.h"

namespace corvin {
namespace {

using Code = std::array<char, 3>;

// Codes whose second (and for orders of 10 and above, third) character carries the order;
// "S2N" has become "SN " with the doubled order before the lookup.
constexpr std::array<Code, 7> kOrderedCodes = {{
    {'C', 'N', ' '}, {'D', 'N', ' '}, {'C', 'N', 'V'}, {'D', 'N', 'H'},
    {'C', 'N', 'H'}, {'D', 'N', 'D'}, {'S', 'N', ' '},
}};

// Codes whose second character is shown in lower case (Cs, Ci, Td, Oh, Kh, Civ, Dih).
constexpr std::array<Code, 7> kLowerSecondCodes = {{
    {'C', 'S', ' '}, {'C', 'I', ' '}, {'T', 'D', ' '}, {'O', 'H', ' '},
    {'K', 'H', ' '}, {'C', 'I', 'V'}, {'D', 'I', 'H'},
}};

// The largest order that two decimal digits can show.
constexpr long long kMaxShownOrder = 99;

template <std::size_t N>
bool isOneOf(const char* name, const std::array<Code, N>& codes) {
  for (const Code& code : codes) {
    if (std::memcmp(name, code.data(), code.size()) == 0) return true;
  }
  return false;
}

}  // namespace

int fmtgroup_(char* name, int n) {
  name[3] = '\0';
  long long order = n;  // wide enough for the doubling of any int
  if (std::memcmp(name, "S2N", 3) == 0) {
    std::memcpy(name, "SN ", 3);
    order *= 2;
  }
  // An order that two digits cannot show leaves the code letter in place, so the name does not
  // pretend to an order it was not given.
  if (isOneOf(name, kOrderedCodes) && order >= 0 && order <= kMaxShownOrder) {
    if (order > 9) {
      name[1] = static_cast<char>('0' + order / 10);
      name[2] = static_cast<char>('0' + order % 10);
    } else {
      name[1] = static_cast<char>('0' + order);
    }
  }
  if (isOneOf(name, kLowerSecondCodes)) name[1] = asciiLower(name[1]);
  name[2] = asciiLower(name[2]);
  return static_cast<unsigned char>(name[2]);
}

}  // namespace corvin

CORVIN_EXPORT int prettygroup_(char* name, int n) { return corvin::fmtgroup_(name, n); }

CORVIN_EXPORT void prettygroupf_(char* name, const int* n, int name_len) {
  if (name_len != 0 && name_len != 3) return;
  std::array<char, 4> work{};
  std::memcpy(work.data(), name, 3);
  corvin::fmtgroup_(work.data(), *n);
  std::memcpy(name, work.data(), 3);
}
