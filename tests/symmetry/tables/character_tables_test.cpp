// The character tables as the host receives them: which groups have tables, their labels and
// counts, rows that tell one convention from another, and the group-theory relations every
// table must satisfy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "corvin/symmetry.h"
#include "symmetry/tables/character_tables.h"

namespace {

// Output arguments are filled with these values before each call. Neither value is a character,
// count or flag that the tests expect, so an element that still holds one was left unwritten.
constexpr int kSentinel = -777;
constexpr double kSentinelReal = -777.0;

// Turns a block of three-character labels without terminators into one readable string: each field
// loses its trailing blanks and the fields are joined by single blanks. "A1 A2 E  " with n = 3
// becomes "A1 A2 E". With n = 0 nothing is read and the result is empty.
std::string labelsOf(const char* labels, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    // The length must be given, because no zero byte ends a label; without it the string would run
    // on into the following labels.
    std::string l(labels + 3 * i, 3);
    while (!l.empty() && l.back() == ' ') l.pop_back();
    s += l;
  }
  return s;
}

// Owns the output buffers of one chtabl_ call, with room for 12 labels and 12 x 48 values. The
// routine packs the table by columns with nrow rows each, so at() takes its stride from the nrow
// that came back: with nrow = 5, at(4, 2) reads element 3 + 5 = 8. Call at() only after a table
// was written; with nrow still at the sentinel, any column beyond the first gives an index outside
// the vector.
struct RealResult {
  int lok = kSentinel, nirr = kSentinel, nrow = kSentinel, icplx = kSentinel;
  char labels[3 * 12];
  std::vector<double> chartab = std::vector<double>(12 * 48, kSentinelReal);
  RealResult() { std::fill(std::begin(labels), std::end(labels), '#'); }
  double at(int row, int col) const { return chartab[(row - 1) + nrow * (col - 1)]; }
};

RealResult realTable(const char* grp, int norder) {
  RealResult r;
  // The two closing 3s are the lengths of the text arguments grp and labels, passed by value after
  // the others as Fortran compilers do. Codes are therefore padded with blanks to three
  // characters, such as "CN ".
  chtabl_(grp, &norder, &r.lok, &r.nirr, &r.nrow, &r.icplx, r.labels, r.chartab.data(), 3, 3);
  return r;
}

// Counterpart of RealResult for fillchar_. The stride here is the fixed 12 rows of the buffer, not
// a returned count, so at(3, 2) reads element 2 + 12 = 14 and at() also works after a refused
// call, where it yields the sentinel.
struct IntegerResult {
  int lok = kSentinel, nirr = kSentinel;
  char labels[3 * 12];
  std::vector<int> table = std::vector<int>(12 * 48, kSentinel);
  IntegerResult() { std::fill(std::begin(labels), std::end(labels), '#'); }
  int at(int row, int col) const { return table[(row - 1) + 12 * (col - 1)]; }
  // Collects one irrep's row from column 1 on. Asking for more columns than were filled is allowed
  // up to 48 and shows the sentinel in the surplus ones, which the test with fewer columns uses.
  std::vector<int> row(int r, int columns) const {
    std::vector<int> v;
    for (int k = 1; k <= columns; ++k) v.push_back(at(r, k));
    return v;
  }
};

// nops is the number of columns the caller wants filled, which may be fewer than the group's
// operations; chtabl_ takes no such argument.
IntegerResult integerTable(const char* grp, int norder, int nops) {
  IntegerResult r;
  fillchar_(grp, &norder, &nops, &r.lok, &r.nirr, r.labels, r.table.data(), 3, 3);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Real tables

struct RealCase {
  const char* grp;
  int norder;
  // order is the number of operations, hence of columns. nrow is nirr plus two matrix rows for
  // each two-dimensional irrep: C3v has 3 + 2 = 5, D3h 6 + 4 = 10. lok alone does not tell whether
  // a table was written, since C3h, D3h, D2d and D3d are filled and still report 0.
  int order, nirr, nrow, icplx, lok;
  const char* labels;
};

// CS stands here with orders 1 and 7 and the same expectations, because its order does not matter.
// The labels are compared with their case: this routine writes "AG" where the integer one writes
// "Ag".
constexpr RealCase kRealCases[] = {
    {"CS ", 1, 2, 2, 2, 0, -1, "A' A\""},   {"CS ", 7, 2, 2, 2, 0, -1, "A' A\""},
    {"CI ", 0, 2, 2, 2, 0, -1, "AG AU"},    {"CN ", 2, 2, 2, 2, 0, -1, "A B"},
    {"CNV", 2, 4, 4, 4, 0, -1, "A1 A2 B1 B2"}, {"CNV", 3, 6, 3, 5, 0, -1, "A1 A2 E"},
    {"CNH", 2, 4, 4, 4, 0, -1, "AG BG AU BU"}, {"CNH", 3, 6, 4, 8, 1, 0, "A' E' A\" E\""},
    {"DN ", 2, 4, 4, 4, 0, -1, "A B1 B2 B3"},  {"DN ", 3, 6, 3, 5, 0, -1, "A1 A2 E"},
    {"DNH", 2, 8, 8, 8, 0, -1, "AG B1G B2G B3G AU B1U B2U B3U"},
    {"DNH", 3, 12, 6, 10, 0, 0, "A1' A2' E' A1\" A2\" E\""},
    {"DND", 2, 8, 5, 7, 0, 0, "A1 A2 B1 B2 E"},
    {"DND", 3, 12, 6, 10, 0, 0, "A1G A2G EG A1U A2U EU"},
};

TEST(RealCharacterTables, GroupsWithTablesGiveTheirCountsLabelsAndFlag) {
  for (const RealCase& c : kRealCases) {
    const RealResult r = realTable(c.grp, c.norder);
    SCOPED_TRACE(std::string(c.grp) + " " + std::to_string(c.norder));
    EXPECT_EQ(r.lok, c.lok);
    EXPECT_EQ(r.nirr, c.nirr);
    EXPECT_EQ(r.nrow, c.nrow);
    EXPECT_EQ(r.icplx, c.icplx);
    EXPECT_EQ(labelsOf(r.labels, c.nirr), c.labels);
    EXPECT_EQ(r.labels[3 * c.nirr], '#') << "wrote past the last label";
    // Column 1 is the identity: the dimensions, and the rows of an E matrix start at 1 and 0.
    for (int row = 1; row <= c.nirr; ++row) EXPECT_TRUE(r.at(row, 1) == 1.0 || r.at(row, 1) == 2.0);
    // The matrix rows follow the nirr character rows in pairs, element (1,1) and then (2,1). For
    // C3v the loop visits row 4 only; for groups without a two-dimensional irrep nrow equals nirr
    // and it does not run.
    for (int row = c.nirr + 1; row <= c.nrow; row += 2) {
      EXPECT_EQ(r.at(row, 1), 1.0);
      EXPECT_EQ(r.at(row + 1, 1), 0.0);
    }
    // The table is packed, so its first free element is nrow * order, for C3v 5 * 6 = 30. The
    // largest case, 10 * 12 = 120, still lies well inside the 576 elements of the buffer.
    EXPECT_EQ(r.chartab[c.nrow * c.order], kSentinelReal) << "wrote past the table";
  }
}

// A flag of 0 is also what some filled tables return, so the untouched counts, labels and values
// are what show that there is no table. The list includes a lower-case code and an order of 0,
// which match nothing.
TEST(RealCharacterTables, GroupsWithoutTableWriteOnlyTheFlag) {
  const std::pair<const char*, int> cases[] = {{"CNV", 4}, {"CN ", 3}, {"DNH", 4}, {"C1 ", 1}, {"TD ", 3},
                                               {"S2N", 2}, {"OH ", 4}, {"cnv", 3}, {"CNV", 0}, {"DIH", 1}};
  for (auto [grp, n] : cases) {
    const RealResult r = realTable(grp, n);
    SCOPED_TRACE(std::string(grp) + " " + std::to_string(n));
    EXPECT_EQ(r.lok, 0);
    EXPECT_EQ(r.nirr, kSentinel);
    EXPECT_EQ(r.nrow, kSentinel);
    EXPECT_EQ(r.icplx, kSentinel);
    EXPECT_EQ(r.labels[0], '#');
    EXPECT_EQ(r.chartab[0], kSentinelReal);
  }
}

// The matrix rows of the two-dimensional irreps, h = 1/2 and r = sqrt(3)/2 as stored (D3h keeps
// sqrt(3)/2 in single precision).
TEST(RealCharacterTables, MatrixRowsOfTheTwoDimensionalIrreps) {
  // The comparisons below are exact, so r and s must be the very doubles that are stored. They
  // differ from about the eighth decimal on, and swapping them would fail.
  constexpr double h = 0.5, r = 0.86602540378444, s = 0.8660253882408142;
  struct Rows {
    const char* grp;
    int norder;
    int first;  // the row of element (1,1); (2,1) follows
    std::vector<double> e11, e21;
  };
  const Rows cases[] = {
      {"CNV", 3, 4, {1, -h, -h, h, h, -1}, {0, -r, r, -r, r, 0}},
      {"CNH", 3, 5, {1, -h, -h, 1, -h, -h}, {0, r, -r, 0, r, -r}},
      {"CNH", 3, 7, {1, -h, -h, -1, h, h}, {0, r, -r, 0, -r, r}},
      {"DN ", 3, 4, {1, -h, -h, -1, h, h}, {0, r, -r, 0, r, -r}},
      {"DNH", 3, 7, {1, -h, -h, -1, h, h, -1, h, h, 1, -h, -h}, {0, s, -s, 0, s, -s, 0, s, -s, 0, s, -s}},
      {"DNH", 3, 9, {1, -h, -h, 1, -h, -h, -1, h, h, -1, h, h}, {0, s, -s, 0, -s, s, 0, s, -s, 0, -s, s}},
      {"DND", 2, 6, {1, -1, -1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, -1, 1, -1}},
      {"DND", 3, 7, {1, -h, -h, 1, -h, -h, -h, 1, -h, -h, 1, -h}, {0, r, -r, 0, -r, r, r, 0, -r, -r, 0, r}},
      {"DND", 3, 9, {1, -h, -h, -1, h, h, -h, 1, -h, h, -1, h}, {0, r, -r, 0, r, -r, r, 0, -r, r, 0, -r}},
  };
  for (const Rows& c : cases) {
    const RealResult t = realTable(c.grp, c.norder);
    SCOPED_TRACE(std::string(c.grp) + " row " + std::to_string(c.first));
    // Both vectors of a case need the same length, as e11 alone sets the number of operations read
    // from each.
    for (std::size_t k = 0; k < c.e11.size(); ++k) {
      EXPECT_EQ(t.at(c.first, k + 1), c.e11[k]) << "operation " << k + 1;
      EXPECT_EQ(t.at(c.first + 1, k + 1), c.e21[k]) << "operation " << k + 1;
    }
  }
}

// Orthogonality: sum over the operations of chi_r chi_s is h for r = s (2h for a complex pair
// summed into one real row) and 0 otherwise; the dimensions squared add up to h. The first matrix
// row of an irrep is orthogonal to every other irrep's characters (and gives h/2 against its own);
// the two matrix rows are orthogonal and each sums to h/2 in squares.
void expectOrthogonal(const std::vector<std::vector<double>>& chars, const std::vector<int>& pairFactor,
                      int order, double tol) {
  double dims = 0;
  for (std::size_t r = 0; r < chars.size(); ++r) {
    // A complex pair summed into one row has dimension 2 but stands for two irreps of dimension 1,
    // so it adds 4 / 2 = 2 and not 4. For C3h the sum is 1 + 2 + 1 + 2 = 6, the order of the
    // group.
    dims += chars[r][0] * chars[r][0] / pairFactor[r];
    for (std::size_t s = 0; s < chars.size(); ++s) {
      double sum = 0;
      for (int k = 0; k < order; ++k) sum += chars[r][k] * chars[s][k];
      // The row 2, -1, -1, 0, 0, 0 of C3v has squares adding up to 6, the order. The paired row 2,
      // -1, -1, 2, -1, -1 of C3h gives 12, which is 6 times its factor of 2.
      EXPECT_NEAR(sum, r == s ? order * pairFactor[r] : 0.0, tol) << "rows " << r + 1 << ", " << s + 1;
    }
  }
  EXPECT_NEAR(dims, order, tol);
}

TEST(RealCharacterTables, CharactersAndMatrixRowsObeyTheOrthogonalityRelations) {
  for (const RealCase& c : kRealCases) {
    const RealResult t = realTable(c.grp, c.norder);
    SCOPED_TRACE(c.grp + std::to_string(c.norder));
    std::vector<std::vector<double>> chars;
    std::vector<int> pair;
    for (int row = 1; row <= c.nirr; ++row) {
      chars.emplace_back();
      for (int k = 1; k <= c.order; ++k) chars.back().push_back(t.at(row, k));
      // icplx applies to the whole table, so the dimension has to pick out the rows that are
      // pairs; the one-dimensional rows of the same group keep the factor 1.
      pair.push_back(c.icplx && chars.back()[0] == 2.0 ? 2 : 1);
    }
    expectOrthogonal(chars, pair, c.order, 1e-12);
    // Walks through the matrix rows in step with the irreps. It moves on by two only after a
    // two-dimensional irrep, which relies on the pairs being stored in the order of their irreps.
    int matrixRow = c.nirr + 1;
    for (int irr = 0; irr < c.nirr; ++irr) {
      if (chars[irr][0] != 2.0) continue;
      double s11 = 0, s12 = 0, s22 = 0;
      for (int k = 1; k <= c.order; ++k) {
        s11 += t.at(matrixRow, k) * t.at(matrixRow, k);
        s12 += t.at(matrixRow, k) * t.at(matrixRow + 1, k);
        s22 += t.at(matrixRow + 1, k) * t.at(matrixRow + 1, k);
      }
      // The matrix rows get a wider tolerance than the characters because D3h holds sqrt(3)/2 in
      // single precision: eight of its squares add up to about 2e-7 less than 6.
      EXPECT_NEAR(s11, c.order / 2.0, 1e-6);
      EXPECT_NEAR(s12, 0.0, 1e-6);
      EXPECT_NEAR(s22, c.order / 2.0, 1e-6);
      for (int other = 0; other < c.nirr; ++other) {
        double sum = 0;
        // For E of C3v against its own characters this is 1 * 2 + 0.5 + 0.5 = 3, half the order.
        // For E' of C3h it is 6, because the pair factor doubles the expected value.
        for (int k = 1; k <= c.order; ++k) sum += t.at(matrixRow, k) * chars[other][k - 1];
        // For a complex pair the second diagonal element equals the first.
        EXPECT_NEAR(sum, other == irr ? pair[irr] * c.order / 2.0 : 0.0, 1e-6) << "irrep " << irr + 1 << " vs " << other + 1;
      }
      matrixRow += 2;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Integer tables

struct IntegerCase {
  const char* grp;
  int norder;
  // order is the number of columns to request. For the linear groups DIH and CIV, which have
  // infinitely many operations, it is the 5 columns that their tables hold.
  int nirr, order;
  const char* labels;
};

// D6h uses all 12 rows and all 36 label characters, so it is the case that fills the buffers' rows
// completely. In the cyclic groups a complex pair shares one label and row: C3 has three
// operations but only the two rows A and E.
constexpr IntegerCase kIntegerCases[] = {
    {"CS ", 1, 2, 2, "A' A\""},
    {"CI ", 1, 2, 2, "Ag Au"},
    {"CN ", 2, 2, 2, "A B"},
    {"CN ", 3, 2, 3, "A E"},
    {"CN ", 4, 3, 4, "A B E"},
    {"CN ", 5, 3, 5, "A E1 E2"},
    {"CN ", 6, 4, 6, "A B E1 E2"},
    {"DN ", 2, 4, 4, "A B1 B2 B3"},
    {"DN ", 3, 3, 6, "A1 A2 E"},
    {"DN ", 4, 5, 8, "A1 A2 B1 B2 E"},
    {"DN ", 5, 4, 10, "A1 A2 E1 E2"},
    {"DN ", 6, 6, 12, "A1 A2 B1 B2 E1 E2"},
    {"CNV", 2, 4, 4, "A1 A2 B1 B2"},
    {"CNV", 3, 3, 6, "A1 A2 E"},
    {"CNV", 4, 5, 8, "A1 A2 B1 B2 E"},
    {"CNV", 5, 4, 10, "A1 A2 E1 E2"},
    {"CNV", 6, 6, 12, "A1 A2 B1 B2 E1 E2"},
    {"CNH", 2, 4, 4, "Ag Bg Au Bu"},
    {"CNH", 3, 4, 6, "A' E' A\" E\""},
    {"CNH", 4, 6, 8, "Ag Bg Eg Au Bu Eu"},
    {"CNH", 5, 6, 10, "A' E1' E2' A\" E1\" E2\""},
    {"CNH", 6, 8, 12, "Ag Bg E1g E2g Au Bu E1u E2u"},
    {"DNH", 2, 8, 8, "Ag B1g B2g B3g Au B1u B2u B3u"},
    {"DNH", 3, 6, 12, "A1' A2' E' A1\" A2\" E\""},
    {"DNH", 4, 10, 16, "A1g A2g B1g B2g Eg A1u A2u B1u B2u Eu"},
    {"DNH", 5, 8, 20, "A1' A2' E1' E2' A1\" A2\" E1\" E2\""},
    {"DNH", 6, 12, 24, "A1g A2g B1g B2g E1g E2g A1u A2u B1u B2u E1u E2u"},
    {"DND", 2, 5, 8, "A1 A2 B1 B2 E"},
    {"DND", 3, 6, 12, "A1g A2g Eg A1u A2u Eu"},
    {"DND", 4, 7, 16, "A1 A2 B1 B2 E1 E2 E3"},
    {"DND", 5, 8, 20, "A1g A2g E1g E2g A1u A2u E1u E2u"},
    {"DND", 6, 9, 24, "A1 A2 B1 B2 E1 E2 E3 E4 E5"},
    {"S2N", 2, 3, 4, "A B E"},
    {"S2N", 3, 4, 6, "Ag Eg Au Eu"},
    {"S2N", 4, 5, 8, "A B E1 E2 E3"},
    {"TD ", 3, 5, 24, "A1 A2 E T1 T2"},
    {"DIH", 1, 8, 5, "Sg+ Sg- Pig Dg Su+ Su- Piu Du"},
    {"CIV", 1, 5, 5, "A1 A2 E1 E1y E1x"},
};

TEST(IntegerCharacterTables, GroupsWithTablesGiveTheirLabelsAndColumns) {
  for (const IntegerCase& c : kIntegerCases) {
    const IntegerResult r = integerTable(c.grp, c.norder, c.order);
    SCOPED_TRACE(std::string(c.grp) + " " + std::to_string(c.norder));
    EXPECT_EQ(r.lok, -1);
    EXPECT_EQ(r.nirr, c.nirr);
    EXPECT_EQ(labelsOf(r.labels, c.nirr), c.labels);
    for (int row = 1; row <= 12; ++row)
      for (int k = 1; k <= 48; ++k) {
        const bool written = row <= c.nirr && k <= c.order;
        if (!written) {
          // A fatal assertion ends the test at the first stray write; otherwise a wrong stride
          // could report hundreds of elements for each group.
          ASSERT_EQ(r.at(row, k), kSentinel) << "row " << row << " column " << k;
        }
      }
    // The identity column holds the dimensions.
    for (int row = 1; row <= c.nirr; ++row) EXPECT_TRUE(r.at(row, 1) == 1 || r.at(row, 1) == 2 || r.at(row, 1) == 3);
  }
}

TEST(IntegerCharacterTables, CodesThatIgnoreTheOrderAndGroupsWithoutTable) {
  // Two columns are within the size of each of these tables, so the result depends on the code and
  // the order alone. For the same reason the refused groups below ask for a single column.
  for (int n : {-1, 0, 1, 3, 9})
    for (const char* grp : {"CS ", "CI ", "TD ", "DIH", "CIV"}) EXPECT_EQ(integerTable(grp, n, 2).lok, -1) << grp << n;
  const std::pair<const char*, int> none[] = {{"S2N", 5}, {"CN ", 7}, {"CN ", 1}, {"DNH", 8}, {"C1 ", 1},
                                              {"OH ", 4}, {"O  ", 4}, {"TH ", 3}, {"IH ", 5}, {"KH ", 1},
                                              {"cnv", 3}, {"CNV", 0}};
  for (auto [grp, n] : none) {
    const IntegerResult r = integerTable(grp, n, 1);
    EXPECT_EQ(r.lok, 0) << grp << n;
    EXPECT_EQ(r.nirr, kSentinel);
    EXPECT_EQ(r.labels[0], '#');
    EXPECT_EQ(r.table[0], kSentinel);
  }
}

TEST(IntegerCharacterTables, FewerColumnsWriteOnlyThoseAndTooManyAreRefused) {
  const IntegerResult part = integerTable("DNH", 3, 5);
  EXPECT_EQ(part.lok, -1);
  // Row 3 is E'. Five of the twelve columns were requested, so the sixth value must still be the
  // sentinel.
  EXPECT_EQ(part.row(3, 6), (std::vector<int>{2, -1, -1, 0, 0, kSentinel}));
  // Zero columns is a valid request: the flag, the count and the labels are delivered while the
  // table stays untouched.
  const IntegerResult none = integerTable("DNH", 3, 0);
  EXPECT_EQ(none.lok, -1);
  EXPECT_EQ(none.nirr, 6);
  EXPECT_EQ(none.table[0], kSentinel);
  // Columns beyond the group's operations, or a negative count, are refused without writing.
  for (int nops : {13, 48, -1}) {
    const IntegerResult r = integerTable("DNH", 3, nops);
    EXPECT_EQ(r.lok, 0) << nops;
    EXPECT_EQ(r.nirr, kSentinel);
    EXPECT_EQ(r.labels[0], '#');
    EXPECT_EQ(r.table[0], kSentinel);
  }
  EXPECT_EQ(integerTable("TD ", 3, 25).lok, 0);
  EXPECT_EQ(integerTable("TD ", 3, 24).lok, -1);
}

// Rows that tell one choice of orientation or numbering from another.
TEST(IntegerCharacterTables, TellingRows) {
  struct Row {
    const char* grp;
    int norder;
    // Counts rows from 1 in the order of the labels: irrep 3 of C4h, labelled Ag Bg Eg Au Bu Eu,
    // is Eg.
    int irrep;
    std::vector<int> values;
  };
  // Rows 4 and 5 of CIV are the two partners of E1 and differ only in the sign of the last two
  // columns; added together they give row 3, 2 2 0 0 0.
  const Row rows[] = {
      {"CNH", 4, 3, {2, 0, -2, 0, -2, 0, 2, 0}},                        // Eg: -2 under sigma_h, 2 under i
      {"CNH", 4, 5, {1, -1, 1, -1, -1, 1, -1, 1}},                      // Bu
      {"CNH", 6, 3, {2, 1, -1, -2, -1, 1, -2, -1, 1, 2, 1, -1}},        // E1g
      {"DND", 4, 6, {2, -2, 2, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // E2
      {"DND", 4, 5, {2, 0, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1, -1, 1}},  // E1: sqrt 2 rounds to 1
      {"S2N", 3, 2, {2, -1, -1, -1, 2, -1}},                            // Eg of S6
      {"CN ", 5, 2, {2, 1, -2, -2, 1}},                                 // E1: 0.618 -> 1, -1.618 -> -2
      {"DN ", 4, 3, {1, -1, 1, -1, -1, 1, -1, 1}},                      // B1: +1 under the x axis
      {"DNH", 2, 3, {1, -1, 1, -1, -1, 1, -1, 1}},                      // B2g: +1 under C2(y)
      {"CNV", 2, 3, {1, -1, 1, -1}},                                    // B1: +1 under sigma(yz)
      {"CNV", 2, 4, {1, -1, -1, 1}},
      {"CIV", 1, 1, {1, 1, 1, 1, 1}},
      {"CIV", 1, 2, {1, 1, 1, -1, -1}},
      {"CIV", 1, 3, {2, 2, 0, 0, 0}},
      {"CIV", 1, 4, {1, 1, 0, 1, -1}},
      {"CIV", 1, 5, {1, 1, 0, -1, 1}},
      {"DIH", 1, 1, {1, 1, 1, 1, 1}},
      {"DIH", 1, 2, {1, -1, -1, 1, 1}},
      {"DIH", 1, 3, {2, 0, 0, 2, -2}},
      {"DIH", 1, 4, {2, 0, 0, 2, 2}},
      {"DIH", 1, 5, {1, 1, 1, -1, -1}},
      {"DIH", 1, 6, {1, -1, -1, -1, -1}},
      {"DIH", 1, 7, {2, 0, 0, -2, 2}},
      {"DIH", 1, 8, {2, 0, 0, -2, -2}},
  };
  for (const Row& r : rows) {
    // The length of the expected row is also the number of columns requested, so a row with more
    // values than the group has operations would be refused.
    const int n = static_cast<int>(r.values.size());
    EXPECT_EQ(integerTable(r.grp, r.norder, n).row(r.irrep, n), r.values) << r.grp << r.norder << " irrep " << r.irrep;
  }
  // C2v is the same in both routines.
  const RealResult real = realTable("CNV", 2);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(real.at(3, k), k % 2 == 1 ? 1.0 : -1.0);
}

// The groups whose characters are all integers obey the orthogonality relations exactly.
TEST(IntegerCharacterTables, IntegerValuedTablesAreOrthogonal) {
  for (const IntegerCase& c : kIntegerCases) {
    const std::string grp = c.grp;
    // Rounding breaks the relations for these groups: E1 of C5 is stored as 2, 1, -2, -2, 1, whose
    // squares add up to 14 where the pair requires 10. The linear groups drop out because their
    // few columns are not a complete group; DIH has eight rows over five columns, which cannot all
    // be orthogonal.
    const bool irrational = c.norder == 5 || (grp == "DND" && (c.norder == 4 || c.norder == 6)) ||
                            (grp == "S2N" && c.norder == 4) || grp == "CIV" || grp == "DIH";
    if (irrational) continue;
    SCOPED_TRACE(grp + std::to_string(c.norder));
    const IntegerResult t = integerTable(c.grp, c.norder, c.order);
    // Only in these cyclic families does a 2 in the identity column mean a complex pair. Eg of
    // C4h, 2 0 -2 0 -2 0 2 0, gives 16, twice the order of 8.
    const bool pairs = grp == "CN " || grp == "CNH" || grp == "S2N";
    std::vector<std::vector<double>> chars;
    std::vector<int> pair;
    for (int row = 1; row <= c.nirr; ++row) {
      chars.emplace_back();
      for (int k = 1; k <= c.order; ++k) chars.back().push_back(t.at(row, k));
      pair.push_back(pairs && t.at(row, 1) == 2 ? 2 : 1);
    }
    // A tolerance of zero is possible because sums and products of small integers are exact in
    // double.
    expectOrthogonal(chars, pair, c.order, 0.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Labels and the degenerate-group table

TEST(CharacterTableLabels, CopiesLabelByLabelAndNothingForNoCount) {
  const char src[] = "A1 A2 E  ";
  // Nine marks and a terminator. Counts of 0 and -3 must leave all nine, and a count of 2 replaces
  // 2 * 3 = 6 of them.
  char dst[10] = "#########";
  int n = 0;
  corvin::cplabl_(&n, src, dst, 9, 9);
  n = -3;
  corvin::cplabl_(&n, src, dst, 9, 9);
  EXPECT_EQ(std::string(dst), "#########");
  n = 2;
  corvin::cplabl_(&n, src, dst, 9, 9);
  EXPECT_EQ(std::string(dst), "A1 A2 ###");
}

TEST(DegenerateGroupTable, EntriesInSearchOrder) {
  const char* expected[] = {"CNV3", "CNV4", "CNV5", "CNV6", "DNH3", "DNH4", "DNH5", "DNH6", "DN 3", "DN 4",
                            "DN 5", "DN 6", "CN 3", "CN 4", "CN 5", "CN 6", "DND2", "DND3", "DND4", "DND5",
                            "DND6", "CNH3", "CNH4", "CNH5", "CNH6", "TD 3", "TDa-1", "TDb-1", "DIH1"};
  // Ends the test on a different size, since the loop would otherwise read past the expected
  // names. The positions matter as well: the next test picks its entries by index, 25 to 28.
  ASSERT_EQ(corvin::degrplist.size(), std::size(expected));
  for (std::size_t e = 0; e < corvin::degrplist.size(); ++e) {
    const auto& entry = corvin::degrplist[e];
    EXPECT_EQ(std::string(entry.name, 3) + std::to_string(entry.order), expected[e]);
  }
}

TEST(DegenerateGroupTable, RowsWrittenOutForTdAndTheLinearGroup) {
  // These indices follow the order checked above: TD, TDa, TDb and DIH are the last four of the 29
  // entries.
  const auto& td = corvin::degrplist[25];
  const auto& tda = corvin::degrplist[26];
  const auto& tdb = corvin::degrplist[27];
  const auto& dih = corvin::degrplist[28];
  const std::vector<int> tdaRow = {3, 1, 1, -2, -2, -2, 1, 1, -2, -2, 1, 1, -2, 1, 1, -2, -2, -2, -2, -2, -2, -2, -2, -2};
  const std::vector<int> tdbRow = {2, -4, -4, 1, 1, 1, -4, -4, 1, 1, -4, -4, 1, -4, -4, -3, 1, 1, -3, 1, 1, -3, 1, 1};
  EXPECT_EQ(std::vector<int>(tda.weight.begin(), tda.weight.begin() + 24), tdaRow);
  EXPECT_EQ(std::vector<int>(tdb.weight.begin(), tdb.weight.begin() + 24), tdbRow);
  for (int k = 1; k <= 24; ++k) EXPECT_EQ(td.weight[k - 1], (k == 1 || k == 16 || k == 19 || k == 22) ? 2 : 1) << k;
  // Td classes: E; C3 at 2, 3, 7, 8, 11, 12, 14, 15; sigma_d at 4, 5, 6, 9, 10, 13; C2 at 16, 19, 22;
  // S4 at the rest.
  const std::vector<int> tdMap = {1, 2, 2, 4, 4, 4, 2, 2, 4, 4, 2, 2, 4, 2, 2, 16, 17, 17, 16, 17, 17, 16, 17, 17};
  EXPECT_EQ(std::vector<int>(td.classMap.begin(), td.classMap.begin() + 24), tdMap);
  EXPECT_EQ(std::vector<int>(dih.classMap.begin(), dih.classMap.begin() + 5), (std::vector<int>{1, 2, 2, 4, 5}));
  EXPECT_EQ(std::vector<int>(dih.weight.begin(), dih.weight.begin() + 5), (std::vector<int>{2, 1, 1, 2, 2}));
}

// The orbital labels sum the values of one partner over each real class and weight them: for the
// diagonal element (1,1) of a two-dimensional irrep that must give its characters (Schur's lemma:
// a class of c members sums c / 2 times the character). The real tables hold the (1,1) rows.
TEST(DegenerateGroupTable, ClassSumsTurnDiagonalElementsIntoCharacters) {
  // Counts the groups that were compared, because cases without an entry in the table are skipped
  // and a failed lookup would otherwise pass unnoticed.
  int checked = 0;
  for (const RealCase& c : kRealCases) {
    const corvin::DegenerateGroup* entry = nullptr;
    for (const auto& e : corvin::degrplist)
      if (std::string(e.name, 3) == c.grp && e.order == c.norder) entry = &e;
    if (entry == nullptr) continue;
    ++checked;
    const RealResult t = realTable(c.grp, c.norder);
    int matrixRow = c.nirr + 1;
    for (int irr = 1; irr <= c.nirr; ++irr) {
      if (t.at(irr, 1) != 2.0) continue;
      std::vector<double> v;
      for (int k = 1; k <= c.order; ++k) v.push_back(t.at(matrixRow, k));
      // Adds every member's value into the representative of its class. The copy back needs a loop
      // of its own, since a representative's sum is complete only after the last member has been
      // added.
      for (int k = 0; k < c.order; ++k)
        if (entry->classMap[k] != k + 1) v[entry->classMap[k] - 1] += v[k];
      for (int k = 0; k < c.order; ++k)
        if (entry->classMap[k] != k + 1) v[k] = v[entry->classMap[k] - 1];
      // In E of C3v the two rotations hold -0.5 each, so both carry the sum -1, which is their
      // character with weight 1. The identity is alone in its class with the value 1 and needs the
      // weight 2.
      for (int k = 0; k < c.order; ++k)
        EXPECT_NEAR(v[k] * entry->weight[k], t.at(irr, k + 1), 1e-6)
            << c.grp << c.norder << " irrep " << irr << " operation " << k + 1;
      matrixRow += 2;
    }
  }
  EXPECT_EQ(checked, 6);  // C3v, C3h, D3, D3h, D2d, D3d
}

}  // namespace
