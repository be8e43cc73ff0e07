/*
 * Checks the mapping between integer feature codes and their names in both directions, and the
 * element symbols in the same way. The codes come in three kinds: small positive numbers are
 * elements, 501 to 503 are group kinds, and values with the top bit set combine flags. kNames is
 * the reference table for the named codes, while nameOf, lower and upper vary the output buffer
 * and the letter case. Texts that name nothing fall back to being read as numbers, and codes that
 * have no name are printed as numbers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "corvin/pharm.h"
#include "pharm/element_symbols.h"

namespace corvin {
namespace {

// Flag codes have the top bit set and do not fit a signed int as literals, so they are written
// unsigned and cast. They become negative numbers: 0x80000000 turns into INT_MIN.
constexpr int code(std::uint32_t bits) { return static_cast<int>(bits); }

// The 180 bytes hold the longest name, 179 characters, and its terminator. The '#' fill keeps
// leftover zero bytes from hiding a terminator that was not written, and the returned string is a
// copy made before the buffer goes out of scope.
std::string nameOf(int c) {
  char buffer[180];
  std::memset(buffer, '#', sizeof buffer);
  const char* out = getCFDstring(c, buffer);
  EXPECT_EQ(out, buffer);
  return out;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Pairs a text with the integer expected for it. Later tests also use it for inputs that are not
// names, such as joined tokens, plain numbers and priorities.
struct NamedCode {
  const char* name;
  int code;
};

// Every name of the vocabulary with its code. HPHOBE_wildcard shares the code of HPHOBE, which
// comes first and is the name that code prints as.
constexpr NamedCode kNames[] = {
    {"HPHOBE", code(0x8000FF00)},        {"HB_center", code(0x80000011)},
    {"HB_empty", code(0x80000042)},      {"AROM_HPHOBE", code(0x80010800)},
    {"HPHOBE_wildcard", code(0x8000FF00)}, {"anyHPHOBEorAROM", code(0x8001FF00)},
    {"POS_HB_center", code(0x80040011)}, {"POS_HB_acceptor", code(0x80040001)},
    {"HBA_center", code(0x80000001)},    {"HBA_lp", code(0x80000002)},
    {"HBD_CENTER", code(0x80000010)},    {"HBD", code(0x80000020)},
    {"HBD_EMPTY", code(0x80000040)},     {"HPHOBE_general", code(0x80000100)},
    {"HPHOBE_halogen", code(0x80000200)}, {"HPHOBE_aryl", code(0x80000400)},
    {"HPHOBE_ring", code(0x80000800)},   {"RING_arom", code(0x80010000)},
    {"RING_empty", code(0x80020000)},    {"POS", code(0x80040000)},
    {"NEG", code(0x80080000)},           {"EMPTY", code(0xC0000000)},
    {"DIRECTION", code(0x80000080)},     {"RingGroup", 501},
    {"TerminalGroup", 502},              {"InternalGroup", 503},
};

TEST(CfdNames, EveryTableNameConvertsBothWaysInAnyCase) {
  for (const NamedCode& row : kNames) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(getCFDcode(row.name), row.code);
    EXPECT_EQ(getCFDcode(lower(row.name).c_str()), row.code);
    EXPECT_EQ(getCFDcode(upper(row.name).c_str()), row.code);
    const std::string expected = std::strcmp(row.name, "HPHOBE_wildcard") == 0 ? "HPHOBE" : row.name;
    EXPECT_EQ(nameOf(row.code), expected);
    EXPECT_STREQ(getCFDstring(row.code, nullptr), expected.c_str());
  }
}

// Both 0 and 0x80000000 print as UNUSED_CFD, but the name reads back as 0x80000000, so 0 does not
// survive the round trip. In lower case the text names nothing and has no leading number, which
// gives 0.
TEST(CfdNames, UnusedCodesHaveOneCaseSensitiveName) {
  for (int c : {0, code(0x80000000)}) {
    EXPECT_EQ(nameOf(c), "UNUSED_CFD");
    EXPECT_STREQ(getCFDstring(c, nullptr), "UNUSED_CFD");
  }
  EXPECT_EQ(getCFDcode("UNUSED_CFD"), code(0x80000000));
  EXPECT_EQ(getCFDcode("unused_cfd"), 0);
}

TEST(CfdNames, ElementsAreNamedBySymbolOnlyIntoABuffer) {
  // Atomic numbers from the periodic table, spread over every row of it.
  const NamedCode elements[] = {{"H", 1},   {"He", 2},  {"C", 6},   {"N", 7},   {"O", 8},
                                {"Ne", 10}, {"Cl", 17}, {"Ar", 18}, {"Fe", 26}, {"Co", 27},
                                {"Kr", 36}, {"Sn", 50}, {"I", 53},  {"Xe", 54}, {"Lu", 71},
                                {"W", 74},  {"Au", 79}, {"Rn", 86}, {"U", 92},  {"Lr", 103},
                                {"Rf", 104}, {"Ds", 110}, {"Rg", 111}, {"Cn", 112}};
  for (const NamedCode& e : elements) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(nameOf(e.code), e.name);
    EXPECT_STREQ(getCFDstring(e.code, nullptr), "UNKNOWN_CFD");
    EXPECT_EQ(getCFDcode(e.name), e.code);
  }
  // "co" is cobalt and "SN" tin, not two one-letter symbols.
  EXPECT_EQ(getCFDcode("co"), 27);
  EXPECT_EQ(getCFDcode("SN"), 50);
  EXPECT_EQ(getCFDcode("cn"), 112);
  EXPECT_EQ(getCFDcode("Du"), 0);
}

// The number is printed after one blank, in decimal for codes without the top bit and in
// hexadecimal for flag codes. Without a buffer there is nowhere to print it, so a fixed text is
// returned.
TEST(CfdNames, CodesWithoutNamePrintAsNumbers) {
  EXPECT_EQ(nameOf(113), " 113");
  EXPECT_EQ(nameOf(150), " 150");
  EXPECT_EQ(nameOf(500), " 500");
  EXPECT_EQ(nameOf(504), " 504");
  EXPECT_EQ(nameOf(INT_MAX), " 2147483647");
  EXPECT_STREQ(getCFDstring(150, nullptr), "UNKNOWN_CFD");
  // A flag code whose only bit has no name.
  EXPECT_EQ(nameOf(code(0x80100000)), " 0x80100000");
  EXPECT_STREQ(getCFDstring(code(0x80100000), nullptr), "UNKNOWN_CFD");
}

TEST(CfdNames, FlagSetsListEveryFlagRowSharingABit) {
  // The group kinds 501, 502 and 503 share low bits with the acceptor flags, so they are listed too.
  EXPECT_EQ(nameOf(code(0x80000003)), "HBA_center|HBA_lp|RingGroup|TerminalGroup|InternalGroup");
  // 502 is 0x1F6 and 503 is 0x1F7, which both contain bit 1, while 501 is 0x1F5 and does not, so
  // RingGroup is absent here. The top bit does not count as shared, or every flag name would be
  // listed.
  EXPECT_EQ(nameOf(code(0xC0000002)), "HBA_lp|EMPTY|TerminalGroup|InternalGroup");
  // Bits 11 and 18 lie above the highest bit of the group kinds, which is bit 8. No group name
  // joins the list, and the text reads back to the same code.
  EXPECT_EQ(nameOf(code(0x80040800)), "HPHOBE_ring|POS");
  EXPECT_EQ(getCFDcode("HPHOBE_ring|POS"), code(0x80040800));

  // All bits are set in -1, so each single-flag row is listed. Combination names such as HPHOBE
  // and HB_center do not appear, since their separate flags do.
  const std::string all = nameOf(-1);
  EXPECT_EQ(all,
            "HBA_center|HBA_lp|HBD_CENTER|HBD|HBD_EMPTY|HPHOBE_general|HPHOBE_halogen|HPHOBE_aryl|"
            "HPHOBE_ring|RING_arom|RING_empty|POS|NEG|EMPTY|DIRECTION|RingGroup|TerminalGroup|"
            "InternalGroup");
  EXPECT_EQ(all.size(), 179u);  // the longest name: it and its terminator fill 180 bytes
}

TEST(CfdCodes, JoinedNamesAreReadTokenByToken) {
  // The first token ends only at '|', while later ones end at '|' or a blank. So
  // "HBA_center|HBA_lp HBD" combines 0x1, 0x2 and 0x20 into 0x80000023, but a blank right after
  // '|' makes an empty token and stops the scan.
  const NamedCode cases[] = {
      {"HBA_center|HBA_lp", code(0x80000003)},
      {"POS|hba_center", code(0x80040001)},
      {"HBA_center|HBA_lp HBD", code(0x80000023)},
      {"hphobe|HB_center", code(0x8000FF11)},    // combination names count as tokens too
      {"|HBA_lp", code(0x80000002)},             // an empty first token names nothing
      {"HBA_center |HBA_lp", code(0x80000002)},  // the first token keeps its blank
      {"HBA_center||HBA_lp", code(0x80000001)},  // an empty token ends the scan
      {"HBA_center| HBA_lp", code(0x80000001)},
      {"HBA_center|HBA_lp |HBD", code(0x80000003)},
      {"HBA_centerX|HBA_lp", code(0x80000002)},  // a token must be a whole name
      {"HBA|HBA_lp", code(0x80000002)},
      {"foo|bar", 0},
      {"12|foo", 12},  // no token names anything: the leading number is read
  };
  for (const NamedCode& c : cases) EXPECT_EQ(getCFDcode(c.name), c.code) << c.name;
}

TEST(CfdCodes, OtherTextsGiveTheirLeadingNumberClampedToInt) {
  // The prefix selects the base, as with strtol and base 0: "010" is octal 8 and "0x1F5" is 501.
  // The value 0x80100000 exceeds INT_MAX and is clamped, so the printed form of an unnamed flag
  // code does not read back to that code.
  const NamedCode cases[] = {
      {"501", 501},        {"0x1F5", 501},          {"-5", -5},
      {" 150", 150},       {"010", 8},              {"+7abc", 7},
      {"", 0},             {"word", 0},             {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN}, {" 0x80100000", INT_MAX},  // what a flag code without names prints as
  };
  for (const NamedCode& c : cases) EXPECT_EQ(getCFDcode(c.name), c.code) << c.name;
  EXPECT_EQ(getCFDcode(nullptr), 0);
}

TEST(CfdPriorities, NamedAndUnnamedPriorities) {
  const NamedCode named[] = {
      {"MUST_EXIST", 0}, {"MUST_FIT", 1}, {"NEAR_FIT", 2}, {"MUST_EXIST", 3}, {"OK_TO_MISS", 4}};
  for (const NamedCode& p : named) {
    // Twelve bytes fit the longest number, "-2147483648", which has 11 characters, and its
    // terminator.
    char buffer[12];
    EXPECT_EQ(getCFDpriorityString(p.code, buffer), buffer);
    EXPECT_STREQ(buffer, p.name);
    EXPECT_STREQ(getCFDpriorityString(p.code, nullptr), p.name);
  }
  const NamedCode unnamed[] = {{"5", 5}, {"-1", -1}, {"-2147483648", INT_MIN}};
  for (const NamedCode& p : unnamed) {
    char buffer[12];
    EXPECT_STREQ(getCFDpriorityString(p.code, buffer), p.name);
    EXPECT_STREQ(getCFDpriorityString(p.code, nullptr), "????");
  }
}

TEST(ElementSymbols, EverySymbolReadsBackInAnyCase) {
  for (std::int32_t z = 1; z <= 112; ++z) {
    char buffer[3];
    const std::string symbol = elementSymbol(z, buffer);
    SCOPED_TRACE(symbol);
    ASSERT_GE(symbol.size(), 1u);
    ASSERT_LE(symbol.size(), 2u);
    EXPECT_STREQ(elementSymbol(z, nullptr), symbol.c_str());
    EXPECT_EQ(elementNumber(symbol.c_str()), z);
    EXPECT_EQ(elementNumber(lower(symbol).c_str()), z);
    EXPECT_EQ(elementNumber(upper(symbol).c_str()), z);
    if (symbol.size() == 2) {
      const std::string mixed{symbol[0], upper(symbol.substr(1))[0]};
      EXPECT_EQ(elementNumber(mixed.c_str()), z);
    }
  }
}

TEST(ElementSymbols, DummyAndOutOfRangeNumbers) {
  char buffer[3] = {'#', '#', '#'};
  EXPECT_STREQ(elementSymbol(0, nullptr), "Du");
  EXPECT_STREQ(elementSymbol(0, buffer), "Du");
  for (std::int32_t z : {113, -1, INT_MAX}) {
    EXPECT_EQ(elementSymbol(z, nullptr), nullptr);
    // The marker is put back for each number, so an empty string left by an earlier pass cannot
    // satisfy the check. Out-of-range numbers give an empty text in a buffer but a null pointer
    // without one.
    buffer[0] = '#';
    EXPECT_EQ(elementSymbol(z, buffer), buffer);
    EXPECT_STREQ(buffer, "");
  }
}

TEST(ElementSymbols, TextsThatAreNoSymbol) {
  // The bytes from 0x80 up are negative where plain char is signed, so they check that such values
  // are not taken for letters.
  for (const char* text : {"", "1", "[", "@", "Du", "du", "Xx", "A", "D", "Hee", "Cl ", " C", "\x80", "\xc3\x89"})
    EXPECT_EQ(elementNumber(text), 0) << text;
  EXPECT_EQ(elementNumber(nullptr), 0);
  EXPECT_EQ(elementNumber("n"), 7);
  for (const char* text : {"CL", "cl", "Cl", "cL"}) EXPECT_EQ(elementNumber(text), 17) << text;
}

}  // namespace
}  // namespace corvin
