/*
 * Checks how a three-character group code and an order become a display name, through two entry
 * points that must agree. One shared list drives both: prettygroup_ takes the order by value and
 * returns the third character, while prettygroupf_ takes its address and a text length, which must
 * be 3 or 0. Both rewrite the name in place, so each case starts from a new copy. Further cases
 * cover refused lengths, the terminator and orders that do not fit two digits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "corvin/symmetry.h"

namespace {

struct NameCase {
  const char* code;
  int order;
  const char* shown;  // the three characters after formatting
};

// Schoenflies display names; orders of 10 and above take both places after the letter.
constexpr NameCase kNames[] = {
    {"CNV", 3, "C3v"}, {"CNV", 2, "C2v"}, {"CNV", 10, "C10"}, {"DNH", 6, "D6h"},
    {"DNH", 2, "D2h"}, {"DND", 2, "D2d"}, {"DND", 3, "D3d"}, {"CNH", 1, "C1h"},
    {"CNH", 12, "C12"}, {"CN ", 2, "C2 "}, {"CN ", 20, "C20"}, {"DN ", 3, "D3 "},
    {"S2N", 2, "S4 "}, {"S2N", 3, "S6 "}, {"S2N", 5, "S10"}, {"S2N", 10, "S20"},
    {"SN ", 4, "S4 "}, {"CS ", 1, "Cs "}, {"CI ", 1, "Ci "}, {"C1 ", 1, "C1 "},
    {"C1 ", 7, "C1 "}, {"TD ", 3, "Td "}, {"TH ", 3, "TH "}, {"O  ", 4, "O  "},
    {"OH ", 4, "Oh "}, {"IH ", 5, "IH "}, {"T  ", 3, "T  "}, {"CIV", 1, "Civ"},
    {"DIH", 1, "Dih"}, {"KH ", 1, "Kh "},
    // Not a code: only the third character is lower-cased, and lower case matches nothing.
    {"cnv", 3, "cnv"}, {"XYZ", 3, "XYz"}, {"Cnv", 3, "Cnv"},
};

TEST(GroupNames, ValueStyleGivesTheDisplayForms) {
  for (const NameCase& c : kNames) {
    char name[4] = {c.code[0], c.code[1], c.code[2], '\0'};
    const int third = prettygroup_(name, c.order);
    EXPECT_EQ(std::string(name), c.shown) << c.code << " n=" << c.order;
    EXPECT_EQ(third, static_cast<unsigned char>(c.shown[2])) << c.code;
  }
}

TEST(GroupNames, ReferenceStyleGivesTheSameFormsAndWritesOnlyThreeCharacters) {
  for (const NameCase& c : kNames) {
    for (int hidden : {3, 0}) {
      // The mark in fourth place would be overwritten if this style added a terminator as the
      // value style does.
      char name[5] = {c.code[0], c.code[1], c.code[2], '#', '\0'};
      prettygroupf_(name, &c.order, hidden);
      EXPECT_EQ(std::string(name), std::string(c.shown) + "#") << c.code << " len=" << hidden;
    }
  }
}

TEST(GroupNames, ReferenceStyleRefusesOtherLengths) {
  const int order = 3;
  for (int hidden : {4, 1, 2, -1, 80}) {
    char name[5] = "CNV#";
    prettygroupf_(name, &order, hidden);
    EXPECT_STREQ(name, "CNV#") << hidden;
  }
}

TEST(GroupNames, ValueStyleTerminatesTheBuffer) {
  char name[5] = "DNHX";
  prettygroup_(name, 6);
  // The explicit length of 4 brings the zero byte into the comparison, so the X must have been
  // replaced.
  EXPECT_EQ(std::string(name, 4), std::string("D6h\0", 4));
}

// Orders that two digits cannot show keep the code letter; no other character is formed.
TEST(GroupNames, OrdersOutsideTwoDigitsKeepTheCodeLetter) {
  // S2N shows twice its order, so its limit is 49, shown as S98, where DN still shows 99. Doubling
  // INT_MAX or INT_MIN would not fit an int.
  const NameCase cases[] = {
      {"CNV", 100, "CNv"}, {"CNV", -1, "CNv"}, {"DN ", 99, "D99"}, {"CN ", 0, "C0 "},
      {"S2N", 49, "S98"},  {"S2N", 50, "SN "}, {"S2N", INT_MAX, "SN "}, {"S2N", INT_MIN, "SN "},
      {"DNH", INT_MIN, "DNh"},
  };
  for (const NameCase& c : cases) {
    char name[4] = {c.code[0], c.code[1], c.code[2], '\0'};
    prettygroup_(name, c.order);
    EXPECT_EQ(std::string(name), c.shown) << c.code << " n=" << c.order;
  }
}

}  // namespace
