/*
 * Translates between element symbols and atomic numbers through one table whose index is the
 * atomic number. Symbol to number is a linear search that ignores case; number to symbol is a
 * direct index after a range check.
 */
#include "pharm/element_symbols.h"

#include "fortran/strings.h"

namespace corvin {

// A row's place is its meaning, so inserting or moving one would renumber the elements after it.
constexpr std::array<ElementSymbolSlot, 113> elementSymbols = {{
    {"Du"}, {"H"}, {"He"}, {"Li"}, {"Be"}, {"B"}, {"C"}, {"N"}, {"O"}, {"F"},  // 0-9
    {"Ne"}, {"Na"}, {"Mg"}, {"Al"}, {"Si"}, {"P"}, {"S"}, {"Cl"}, {"Ar"}, {"K"},  // 10-19
    {"Ca"}, {"Sc"}, {"Ti"}, {"V"}, {"Cr"}, {"Mn"}, {"Fe"}, {"Co"}, {"Ni"}, {"Cu"},  // 20-29
    {"Zn"}, {"Ga"}, {"Ge"}, {"As"}, {"Se"}, {"Br"}, {"Kr"}, {"Rb"}, {"Sr"}, {"Y"},  // 30-39
    {"Zr"}, {"Nb"}, {"Mo"}, {"Tc"}, {"Ru"}, {"Rh"}, {"Pd"}, {"Ag"}, {"Cd"}, {"In"},  // 40-49
    {"Sn"}, {"Sb"}, {"Te"}, {"I"}, {"Xe"}, {"Cs"}, {"Ba"}, {"La"}, {"Ce"}, {"Pr"},  // 50-59
    {"Nd"}, {"Pm"}, {"Sm"}, {"Eu"}, {"Gd"}, {"Tb"}, {"Dy"}, {"Ho"}, {"Er"}, {"Tm"},  // 60-69
    {"Yb"}, {"Lu"}, {"Hf"}, {"Ta"}, {"W"}, {"Re"}, {"Os"}, {"Ir"}, {"Pt"}, {"Au"},  // 70-79
    {"Hg"}, {"Tl"}, {"Pb"}, {"Bi"}, {"Po"}, {"At"}, {"Rn"}, {"Fr"}, {"Ra"}, {"Ac"},  // 80-89
    {"Th"}, {"Pa"}, {"U"}, {"Np"}, {"Pu"}, {"Am"}, {"Cm"}, {"Bk"}, {"Cf"}, {"Es"},  // 90-99
    {"Fm"}, {"Md"}, {"No"}, {"Lr"}, {"Rf"}, {"Db"}, {"Sg"}, {"Bh"}, {"Hs"}, {"Mt"},  // 100-109
    {"Ds"}, {"Rg"}, {"Cn"},  // 110-112
}};

std::int32_t elementNumber(const char* text) {
  if (text == nullptr) return 0;
  // A symbol starts with a letter: control characters, digits, punctuation below 'A' and every
  // byte from 0x80 up end the lookup at once.
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 'A' || first >= 0x80) return 0;
  // Counting stops at 3, so a long text is not walked to its end: "Cl" gives 2, while "HBD"
  // reaches 3 and is refused.
  int length = 1;
  while (length <= 2 && text[length] != '\0') ++length;
  if (length > 2) return 0;
  // Starting at 1 keeps "Du" from matching, as its index 0 would look like a failed lookup.
  for (std::int32_t z = 1; z <= static_cast<std::int32_t>(elementSymbols.size()) - 1; ++z) {
    const char* symbol = elementSymbols[z].text;
    bool same = true;
    // Without the terminator "B" would match "Be" at 4 before reaching its own row at 5.
    for (int i = 0; i <= length && same; ++i)  // the terminators must line up too
      same = asciiLower(symbol[i]) == asciiLower(text[i]);
    if (same) return z;
  }
  return 0;
}

// The empty result for an unknown number is a signal to getCFDstring, which then prints the number
// itself: code 200 becomes " 200". Unlike elementNumber, this direction accepts 0 and gives "Du".
const char* elementSymbol(std::int32_t number, char* buffer) {
  const bool known = number >= 0 && number < static_cast<std::int32_t>(elementSymbols.size());
  if (buffer == nullptr) return known ? elementSymbols[number].text : nullptr;
  buffer[0] = '\0';
  if (known) {
    const char* symbol = elementSymbols[number].text;
    int i = 0;
    for (; symbol[i] != '\0'; ++i) buffer[i] = symbol[i];
    buffer[i] = '\0';
  }
  return buffer;
}

}  // namespace corvin
