// Every stored character table re-derived from the operation matrices that the operation builder
// makes for a molecule of the group, and the derivation held against group theory: characters
// constant on conjugacy classes, orthogonality, Mulliken's labels, matrix rows that multiply like
// the operations, class sums that turn diagonal elements into characters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../../../tools/character_tables/derivation.h"
#include "../../../tools/character_tables/operation_lists.h"
#include "symmetry/tables/character_tables.h"

namespace {

using namespace corvin::derive;

std::string name(const GroupKey& key) { return std::string(key.code) + std::to_string(key.order); }

std::string storedLabel(const char* labels, int r) {
  std::string l(labels + 3 * r, 3);
  while (!l.empty() && l.back() == ' ') l.pop_back();
  return l;
}

struct Group {
  GroupKey key;
  std::vector<Mat3> ops;
  std::vector<Irrep> irreps;
};

Group groupOf(const GroupKey& key) {
  Group g{key, {}, irrepsOf(key.code, key.order)};
  bool complete = false;
  g.ops = operationList(key.code, key.order, &complete);
  EXPECT_TRUE(complete) << name(key) << ": the molecule lacks the group's symmetry";
  return g;
}

int find(const std::vector<Mat3>& ops, const Mat3& m) {
  for (std::size_t k = 0; k < ops.size(); ++k)
    if (sameMatrix(ops[k], m)) return static_cast<int>(k);
  return -1;
}

bool finiteGroup(const std::string& code) { return code != "CIV" && code != "DIH"; }

TEST(CharacterTableDerivation, OperationListsAreClosedGroups) {
  for (const GroupKey& key : integerTableGroups()) {
    if (!finiteGroup(key.code)) continue;
    const Group g = groupOf(key);
    for (const Mat3& a : g.ops)
      for (const Mat3& b : g.ops) ASSERT_GE(find(g.ops, product(a, b)), 0) << name(key);
  }
}

TEST(CharacterTableDerivation, IntegerTablesAreTheRoundedCharacters) {
  for (const GroupKey& key : integerTableGroups()) {
    const Group g = groupOf(key);
    const corvin::IntegerCharacterTable* t = corvin::findIntegerCharacterTable(key.code, key.order);
    ASSERT_NE(t, nullptr) << name(key);
    ASSERT_EQ(t->order, static_cast<int>(g.ops.size())) << name(key);
    ASSERT_EQ(t->nirr, static_cast<int>(g.irreps.size())) << name(key);
    const auto chars = characters(g.irreps, g.ops);
    for (int r = 0; r < t->nirr; ++r) {
      EXPECT_EQ(storedLabel(t->labels, r), g.irreps[r].label) << name(key);
      for (int k = 0; k < t->order; ++k)
        EXPECT_EQ(t->rows[r * t->order + k], roundHalfAway(chars[r][k]))
            << name(key) << " " << g.irreps[r].label << " operation " << k + 1;
    }
  }
}

TEST(CharacterTableDerivation, RealTablesAreTheCharactersAndMatrixElements) {
  for (const RealTableSpec& spec : realTableSpecs()) {
    const Group g = groupOf(spec.key);
    const corvin::RealCharacterTable* t = corvin::findRealCharacterTable(spec.key.code, spec.key.order);
    ASSERT_NE(t, nullptr) << name(spec.key);
    const auto rows = realRows(spec, g.irreps, g.ops);
    ASSERT_EQ(t->order, static_cast<int>(g.ops.size()));
    ASSERT_EQ(t->nrow, static_cast<int>(rows.size()));
    EXPECT_EQ(t->icplx, complexPairs(spec.key.code, g.irreps) ? 1 : 0);
    for (int r = 0; r < t->nirr; ++r) EXPECT_EQ(storedLabel(t->labels, r), upperLabel(g.irreps[r].label));
    for (int r = 0; r < t->nrow; ++r)
      for (int k = 0; k < t->order; ++k) {
        const double stored = t->values[r + t->nrow * k];
        EXPECT_EQ(stored, snapReal(rows[r][k], spec.sqrt3Half)) << name(spec.key) << " row " << r + 1 << " op " << k + 1;
        EXPECT_NEAR(stored, rows[r][k], 2e-8);
      }
  }
}

TEST(CharacterTableDerivation, DegenerateGroupTableIsTheRealClassesOfTheLists) {
  const auto keys = degenerateGroups();
  ASSERT_EQ(keys.size(), corvin::degrplist.size());
  for (std::size_t e = 0; e < keys.size(); ++e) {
    const std::string code = keys[e].code;
    if (code == "TDa" || code == "TDb") continue;  // their rows are checked by the class-sum test
    const Group g = groupOf(keys[e]);
    const auto map = realClassMap(code, g.ops);
    const auto weight = classWeights(code, g.ops, map);
    const auto& entry = corvin::degrplist[e];
    for (std::size_t k = 0; k < corvin::degrplist[e].classMap.size(); ++k) {
      EXPECT_EQ(entry.classMap[k], k < map.size() ? map[k] : 0) << name(keys[e]) << " operation " << k + 1;
      EXPECT_EQ(entry.weight[k], k < weight.size() ? weight[k] : 0) << name(keys[e]) << " operation " << k + 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The derivation against group theory

TEST(CharacterTableDerivation, CharactersAreClassFunctionsAndOrthogonal) {
  for (const GroupKey& key : integerTableGroups()) {
    if (!finiteGroup(key.code)) continue;
    const Group g = groupOf(key);
    const auto chars = characters(g.irreps, g.ops);
    const int h = static_cast<int>(g.ops.size());
    const bool pairs = complexPairs(key.code, g.irreps);
    // Constant on conjugacy classes.
    for (std::size_t r = 0; r < chars.size(); ++r)
      for (int k = 0; k < h; ++k)
        for (const Mat3& x : g.ops) {
          const int l = find(g.ops, product(product(x, g.ops[k]), transpose(x)));
          ASSERT_GE(l, 0);
          EXPECT_NEAR(chars[r][k], chars[r][l], 1e-9) << name(key) << " " << g.irreps[r].label;
        }
    // Orthogonal rows, a complex pair summed into one row counting twice; the irreducible
    // representations (pairs counted as two) are as many as the conjugacy classes.
    int irreducible = 0;
    for (std::size_t r = 0; r < chars.size(); ++r) {
      const int factor = pairs && g.irreps[r].dimension() == 2 ? 2 : 1;
      irreducible += factor;
      for (std::size_t s = 0; s < chars.size(); ++s) {
        double sum = 0;
        for (int k = 0; k < h; ++k) sum += chars[r][k] * chars[s][k];
        EXPECT_NEAR(sum, r == s ? h * factor : 0.0, 1e-9) << name(key) << " " << g.irreps[r].label << "/" << g.irreps[s].label;
      }
    }
    int classes = 0;
    for (int k = 0; k < h; ++k) {
      bool first = true;
      for (int l = 0; l < k && first; ++l)
        for (const Mat3& x : g.ops) first = first && !sameMatrix(product(product(x, g.ops[k]), transpose(x)), g.ops[l]);
      classes += first ? 1 : 0;
    }
    EXPECT_EQ(irreducible, classes) << name(key);
  }
}

// Mulliken's labels: the letter gives the dimension (A, B one; E two; T three); A is +1 and B -1
// under the principal element (the S2n axis of Dnd and S2n with even n, else Cn); g and u are +-d
// under the inversion, ' and " under sigma_h; 1 and 2 on A and B are +1 and -1 under the half turn
// about x (D groups) or sigma(xz) (Cnv); E_j has 2 cos(2 pi j / n) under Cn.
TEST(CharacterTableDerivation, LabelsFollowMullikensRules) {
  const double pi = std::acos(-1.0);
  for (const GroupKey& key : integerTableGroups()) {
    const std::string code = key.code;
    if (!finiteGroup(code) || code == "TD ") continue;
    const Group g = groupOf(key);
    const int n = key.order;
    const bool axial = code != "CS " && code != "CI ";
    const bool evenImproper = (code == "DND" || code == "S2N") && n % 2 == 0;
    const Mat3 cn = turnZ(2 * pi / n);
    const int principal = find(g.ops, evenImproper ? product(diagonal(1, 1, -1), turnZ(pi / n)) : cn);
    const int rotation = find(g.ops, cn);
    const int inversion = find(g.ops, diagonal(-1, -1, -1));
    const int sigmaH = code == "CS " ? 1 : find(g.ops, diagonal(1, 1, -1));
    const int vertical = find(g.ops, code[0] == 'D' ? diagonal(1, -1, -1) : diagonal(1, -1, 1));
    if (axial) {
      ASSERT_GE(principal, 0) << name(key);
      ASSERT_GE(rotation, 0) << name(key);
    }
    const auto chars = characters(g.irreps, g.ops);
    for (std::size_t r = 0; r < g.irreps.size(); ++r) {
      const std::string label = g.irreps[r].label;
      SCOPED_TRACE(name(key) + " " + label);
      const double d = chars[r][0];
      const char letter = label[0];
      EXPECT_EQ(d, letter == 'E' ? 2.0 : 1.0);
      const char last = label.back();
      if (last == 'g' || last == 'u') {
        ASSERT_GE(inversion, 0);
        EXPECT_NEAR(chars[r][inversion], last == 'g' ? d : -d, 1e-9);
      }
      if (last == '\'' || last == '"') {
        ASSERT_GE(sigmaH, 0);
        EXPECT_NEAR(chars[r][sigmaH], last == '\'' ? d : -d, 1e-9);
      }
      if (!axial) continue;
      // D2 and D2h have no single principal axis; their B's are told by axis below.
      const bool threeAxes = n == 2 && (code == "DN " || code == "DNH");
      if ((letter == 'A' || letter == 'B') && !threeAxes) {
        EXPECT_NEAR(chars[r][principal], letter == 'A' ? 1.0 : -1.0, 1e-9);
      }
      if (letter == 'E') {
        const int j = label.size() > 1 && label[1] >= '1' && label[1] <= '9' ? label[1] - '0' : 1;
        EXPECT_NEAR(chars[r][rotation], 2 * std::cos(2 * pi * j / n), 1e-9);
      }
      // Subscripts 1 and 2; the two-fold groups follow their own rules (B1, B2, B3 by the half
      // turn about z, y, x; in C2v B1 is +1 under sigma(yz)).
      const bool twoFold = n == 2 && (code == "DN " || code == "DNH" || code == "CNV");
      if ((letter == 'A' || letter == 'B') && label.size() > 1 && (label[1] == '1' || label[1] == '2') && vertical >= 0 &&
          !twoFold) {
        EXPECT_NEAR(chars[r][vertical], label[1] == '1' ? 1.0 : -1.0, 1e-9);
      }
      if (twoFold && letter == 'B') {
        const Mat3 axisTurn[] = {diagonal(-1, -1, 1), diagonal(-1, 1, -1), diagonal(1, -1, -1)};
        const int which = label[1] - '1';
        if (code == "CNV") {
          EXPECT_NEAR(chars[r][find(g.ops, diagonal(-1, 1, 1))], which == 0 ? 1.0 : -1.0, 1e-9);
        } else {
          for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(chars[r][find(g.ops, axisTurn[axis])], axis == which ? 1.0 : -1.0, 1e-9);
        }
      }
    }
  }
}

// The full 2 x 2 matrix of a stored first column (c11, c21): an orthogonal matrix times +-1 whose
// determinant is that of the operation's xy block.
std::array<double, 4> fullMatrix(double c11, double c21, double det) { return {c11, c21, -det * c21, det * c11}; }

TEST(CharacterTableDerivation, MatrixRowsMultiplyLikeTheOperations) {
  for (const RealTableSpec& spec : realTableSpecs()) {
    const Group g = groupOf(spec.key);
    const corvin::RealCharacterTable* t = corvin::findRealCharacterTable(spec.key.code, spec.key.order);
    const int h = t->order;
    auto value = [&](int row, int k) { return t->values[row + t->nrow * k]; };
    int row = t->nirr;
    for (int r = 0; r < t->nirr; ++r) {
      if (value(r, 0) != 2.0) continue;
      for (int i = 0; i < h; ++i)
        for (int j = 0; j < h; ++j) {
          // The stored product M_i M_j moves a position by op i, then by op j.
          const int p = find(g.ops, product(g.ops[i], g.ops[j]));
          ASSERT_GE(p, 0);
          const auto gj = fullMatrix(value(row, j), value(row + 1, j), planeDeterminant(g.ops[j]));
          const double c11 = gj[0] * value(row, i) + gj[2] * value(row + 1, i);
          const double c21 = gj[1] * value(row, i) + gj[3] * value(row + 1, i);
          EXPECT_NEAR(value(row, p), c11, 1e-7) << name(spec.key) << " irrep " << r + 1 << " ops " << i + 1 << "," << j + 1;
          EXPECT_NEAR(value(row + 1, p), c21, 1e-7) << name(spec.key) << " irrep " << r + 1 << " ops " << i + 1 << "," << j + 1;
        }
      row += 2;
    }
  }
}

// The orbital labels sum the values of one basis function over each real class and weight them.
// For the diagonal element of a partner of a two-dimensional irrep (any partner: a direction at
// an arbitrary angle) this gives the characters; for Td the second chance of "TDa" and "TDb" does
// it for T1, T2 (the x, y, z partners) and E (the d(z2) and d(x2-y2) partners).
std::vector<double> classSums(const corvin::DegenerateGroup& entry, std::vector<double> v) {
  const int n = static_cast<int>(v.size());
  for (int k = 0; k < n; ++k)
    if (entry.classMap[k] != k + 1) v[entry.classMap[k] - 1] += v[k];
  for (int k = 0; k < n; ++k)
    if (entry.classMap[k] != k + 1) v[k] = v[entry.classMap[k] - 1];
  for (int k = 0; k < n; ++k) v[k] *= entry.weight[k];
  return v;
}

// Quadratic form x^T Q x of a d function; the matrix element of operation M between d functions
// a and b is <Q_a, M Q_b M^T> (Frobenius) for orthonormal Q.
double quadraticElement(const Mat3& qa, const Mat3& m, const Mat3& qb) {
  const Mat3 image = product(product(m, qb), transpose(m));
  double s = 0;
  for (int e = 0; e < 9; ++e) s += qa[e] * image[e];
  return s;
}

TEST(CharacterTableDerivation, ClassSumsOfDiagonalElementsGiveTheCharacters) {
  const auto keys = degenerateGroups();
  for (std::size_t e = 0; e < keys.size(); ++e) {
    const std::string code = keys[e].code;
    if (code == "TDa" || code == "TDb" || code == "TD ") continue;
    const Group g = groupOf(keys[e]);
    const auto chars = characters(g.irreps, g.ops);
    for (std::size_t r = 0; r < g.irreps.size(); ++r) {
      const Irrep& irrep = g.irreps[r];
      if (irrep.dimension() != 2) continue;
      // The two mirrors of the linear group stand for all of them: enough for the Pi partners,
      // whose values there cancel, not for the Delta ones.
      if (code == "DIH" && irrep.index != 1) continue;
      // The partner cos(j (phi - phi0)), phi0 = 0.3: its diagonal element is cos(j psi) under a
      // turn by psi and cos(j (psi - 2 phi0)) under the reflection across the line at psi / 2,
      // times M(3,3) for a carrier that changes sign with z.
      std::vector<double> v;
      for (const Mat3& m : g.ops) {
        const int j = irrep.index;
        const double psi = planeAngle(m);
        const double diag = planeDeterminant(m) > 0 ? std::cos(j * psi) : std::cos(j * (psi - 2 * 0.3));
        v.push_back((irrep.improperSign ? at(m, 3, 3) : 1.0) * diag);
      }
      const auto summed = classSums(corvin::degrplist[e], v);
      for (std::size_t k = 0; k < g.ops.size(); ++k)
        EXPECT_NEAR(summed[k], chars[r][k], 1e-9) << name(keys[e]) << " " << g.irreps[r].label << " operation " << k + 1;
    }
  }

  // Td: values of one partner, class sums with the "TD " weights, then the second-chance row.
  const Group td = groupOf({"TD ", 3, false});
  const auto tdChars = characters(td.irreps, td.ops);
  const auto& tdEntry = corvin::degrplist[25];
  auto secondChance = [&](std::vector<double> v, const corvin::DegenerateGroup& row, double first) {
    v = classSums(tdEntry, v);
    v[0] = first;
    for (std::size_t k = 1; k < v.size(); ++k) v[k] = row.weight[k] >= 0 ? v[k] * row.weight[k] : v[k] / -row.weight[k];
    return v;
  };
  // The E partners are d(z2) and d(x2-y2) in the frame of the three half-turn axes u1, u2, u3
  // (a half turn is 2 u u^T - I, so u u^T = (M + I) / 2).
  std::vector<Mat3> axes;
  for (const Mat3& m : td.ops)
    if (det3(m) > 0 && std::fabs(trace(m) + 1) < 1e-9) {
      Mat3 uu = m;
      for (int i = 0; i < 3; ++i) uu[4 * i] += 1;
      for (double& x : uu) x /= 2;
      axes.push_back(uu);
    }
  ASSERT_EQ(axes.size(), 3u);
  Mat3 dz2{}, dx2y2{};
  for (int e = 0; e < 9; ++e) {
    dz2[e] = (3 * axes[2][e] - (e % 4 == 0 ? 1.0 : 0.0)) / std::sqrt(6.0);
    dx2y2[e] = (axes[0][e] - axes[1][e]) / std::sqrt(2.0);
  }
  for (std::size_t r = 0; r < td.irreps.size(); ++r) {
    const int d = td.irreps[r].dimension();
    if (d == 1) continue;
    for (int partner = 1; partner <= d; ++partner) {
      std::vector<double> v;
      for (const Mat3& m : td.ops) {
        if (d == 3) {
          const double sign = td.irreps[r].carrier == Carrier::CubicT1 && det3(m) < 0 ? -1.0 : 1.0;
          v.push_back(sign * at(m, partner, partner));
        } else {
          const Mat3& q = partner == 1 ? dz2 : dx2y2;
          v.push_back(quadraticElement(q, m, q));
        }
      }
      const auto out = secondChance(v, corvin::degrplist[d == 3 ? 26 : 27], d);
      for (std::size_t k = 0; k < td.ops.size(); ++k)
        EXPECT_NEAR(out[k], tdChars[r][k], 1e-9) << "Td " << td.irreps[r].label << " partner " << partner << " operation " << k + 1;
    }
  }
}

}  // namespace
