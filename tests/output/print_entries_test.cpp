/*
 * Sends texts and number formats through the print entries and compares what arrives at the output
 * channel. The entries take an explicit length and do not depend on a terminator, so the tests
 * also pass lengths shorter than the text, zero and negative. Number formats are delivered
 * literally unless they take exactly one value of the right type and a bounded width.
 */
#include "output/print_entries.h"

#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"

namespace corvin {
namespace {

using test::CaptureOutput;

std::string deliveredBy(int (*entry)(const char*, int), const std::string& text, int len) {
  CaptureOutput capture;
  entry(text.data(), len);
  EXPECT_EQ(capture.pieces().size(), 1u);
  return capture.text();
}

// prtline_ drops trailing blanks but stops at the second character, so "C1 " loses its blank and
// "O  " keeps one. prtstr_ keeps them.
TEST(PrintEntries, LineAndStringTrimmingAndEscapes) {
  struct Case {
    int (*entry)(const char*, int);
    std::string text;
    int len;
    std::string delivered;
  };
  // A backslash followed by n becomes a newline and a doubled backslash becomes one, while other
  // escapes stay as written. A tab, a zero byte, 0x7f or 0x80 ends the text.
  const Case cases[] = {
      {prtline_, "C1 ", 3, "C1\n"},
      {prtline_, "O  ", 3, "O \n"},
      {prtline_, " ", 1, " \n"},
      {prtline_, "anything", 0, "\n"},
      {prtline_, "abc", -4, "\n"},
      {prtline_, "DNH  padded", 5, "DNH\n"},
      {prtline_, "100% sure", 9, "100% sure\n"},
      {prtstr_, "  ...Defaulting to ", 19, "  ...Defaulting to "},
      {prtstr_, "  Problems finding ", 19, "  Problems finding "},
      {prtstr_, "a\\nb", 4, "a\nb"},
      {prtstr_, "a\\tb", 4, "a\\tb"},
      {prtstr_, "a\\\\nb", 5, "a\\nb"},
      {prtstr_, "end\\", 4, "end\\"},
      {prtstr_, "abcde\tfgh", 9, "abcde"},
      {prtstr_, std::string("abcde\0fgh", 9), 9, "abcde"},
      {prtstr_, "abcde\x80gh", 8, "abcde"},
      {prtstr_, "abcde\x7fgh", 8, "abcde"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deliveredBy(c.entry, c.text, c.len), c.delivered) << '"' << c.text << "\" len " << c.len;
  }
}

TEST(PrintEntries, IntegerAndRealFormats) {
  CaptureOutput capture;
  const int two = 2;
  const std::string itype = "             ITYPE = %6d\\n";
  ASSERT_EQ(itype.size(), 26u);
  prtint_(itype.data(), &two, 26);
  const int pass = 17;
  prtint_("  IPASS = %6d\\n   ", &pass, 18);
  const int zero = 0;
  prtint_("   ", &zero, 3);
  const double tol = 0.125;
  prtreal_("  TOL = %10.4f\\n", &tol, 16);
  // The doubled percent sign prints one and takes no value. 0.125 then becomes 0.1, padded to five
  // places.
  prtreal_("  %%%5.1lf", &tol, 10);
  ASSERT_EQ(capture.pieces().size(), 5u);
  EXPECT_EQ(capture.pieces()[0], "             ITYPE =      2\n");
  EXPECT_EQ(capture.pieces()[1], "  IPASS =     17\n");
  EXPECT_EQ(capture.pieces()[2], " ");
  EXPECT_EQ(capture.pieces()[3], "  TOL =     0.1250\n");
  EXPECT_EQ(capture.pieces()[4], "  %  0.1");
}

TEST(PrintEntries, FormatsThatDoNotConsumeExactlyOneValueArePrintedLiterally) {
  CaptureOutput capture;
  const int n = 5;
  const double x = 1.5;
  // The rejected formats take two values, the wrong type, an extra width argument or no value; %n
  // would even store through its argument.
  prtint_("%d and %d", &n, 9);
  prtint_("%s", &n, 2);
  prtint_("%n", &n, 2);
  prtint_("no conversion", &n, 13);
  prtreal_("%d", &x, 2);
  prtreal_("%*f", &x, 3);
  prtreal_("%Lf", &x, 3);
  prtreal_("50%", &x, 3);
  // A field wider than the channel keeps (2046 characters) would make the C library build it whole:
  // gigabytes for a ten-digit precision.
  prtreal_("%.1222222222f", &x, 13);
  prtint_("%2047d", &n, 6);
  const std::vector<std::string> expected = {"%d and %d", "%s", "%n", "no conversion", "%d",
                                             "%*f",       "%Lf", "50%", "%.1222222222f", "%2047d"};
  EXPECT_EQ(capture.pieces(), expected);
  EXPECT_EQ(n, 5);
}

TEST(PrintEntries, FieldsUpToTheChannelLimitAreFormatted) {
  CaptureOutput capture;
  const int n = 5;
  // This is the widest accepted field: 2045 blanks and the digit.
  prtint_("%2046d", &n, 6);
  ASSERT_EQ(capture.pieces().size(), 1u);
  EXPECT_EQ(capture.pieces()[0], std::string(2045, ' ') + "5");
}

TEST(PrintEntries, LongTextsAreCutAt131Characters) {
  const std::string longText(400, 'z');
  EXPECT_EQ(deliveredBy(prtstr_, longText, 400), std::string(131, 'z'));
  EXPECT_EQ(deliveredBy(prtline_, longText, 400), std::string(131, 'z') + "\n");
  CaptureOutput capture;
  const int v = 7;
  // The conversion lies beyond the cut at 131 characters, so only blanks remain, and these are
  // trimmed to one.
  prtint_((std::string(200, ' ') + "%d").data(), &v, 202);
  EXPECT_EQ(capture.text(), std::string(1, ' '));
}

}  // namespace
}  // namespace corvin
