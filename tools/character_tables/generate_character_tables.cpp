// Writes src/symmetry/tables/character_table_data.cpp to standard output: every stored character table
// and the degenerate-group table, derived from the operation lists that the library's operation
// builder makes for a molecule of each group.
//
//   build/tools/generate_character_tables > src/symmetry/tables/character_table_data.cpp
#include <cstdio>
#include <string>
#include <vector>

#include "derivation.h"
#include "operation_lists.h"

namespace {

using namespace corvin::derive;

// The label must have at most three characters: with a longer one the unsigned difference wraps
// around and the string constructor throws. "A1" becomes "A1 ".
std::string padded(const std::string& label) { return label + std::string(3 - label.size(), ' '); }

// The labels as one C string literal of three characters each.
std::string labelLiteral(const std::vector<std::string>& labels) {
  // The labels run together with no separator, so a reader finds label i at offset 3 i; the
  // padding keeps that true for short labels.
  std::string s = "\"";
  for (const std::string& l : labels)
    for (char c : padded(l)) {
      // A label such as A" would otherwise end the emitted literal early. The backslash exists
      // only in the source text, so the compiled label still counts three characters.
      if (c == '"' || c == '\\') s += '\\';
      s += c;
    }
  return s + "\"";
}

// Drops the blanks of the code, which are not allowed in a C++ name, and appends the order: "CN "
// with 2 gives CN2.
std::string identifier(const GroupKey& key) {
  std::string s;
  for (const char* c = key.code; *c; ++c)
    if (*c != ' ') s += *c;
  return s + std::to_string(key.order);
}

std::vector<Mat3> listOf(const GroupKey& key) {
  bool complete = false;
  std::vector<Mat3> ops = operationList(key.code, key.order, &complete);
  // The warning goes to stderr because stdout is the generated source. The list is still returned
  // and used.
  if (!complete) std::fprintf(stderr, "warning: %s %d: an operation leaves an atom without partner\n", key.code, key.order);
  return ops;
}

std::string realValue(double v, double sqrt3Half) {
  // Snapping comes first because it returns exactly one of the candidates, which makes the ==
  // comparisons below reliable.
  const double s = snapReal(v, sqrt3Half);
  const char* sign = s < 0 ? "-" : "";
  const double a = s < 0 ? -s : s;
  if (a == 0.5) return std::string(sign) + "h";
  if (a == sqrt3Half) return std::string(sign) + (sqrt3Half == kSqrt3Half ? "r" : "rs");
  char buf[16];
  // Only 0, 1, 2, 3 and their negatives get here, so the cast loses nothing.
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(s));
  return buf;
}

// Prints the value array at once but only collects the table entry, since main prints the entries
// after all the arrays they name.
void emitReal(const RealTableSpec& spec, std::vector<std::string>& entries) {
  const std::vector<Mat3> ops = listOf(spec.key);
  const std::vector<Irrep> irreps = irrepsOf(spec.key.code, spec.key.order);
  const auto rows = realRows(spec, irreps, ops);
  const std::string name = "kReal" + identifier(spec.key);
  std::printf("// %s %d: one line per operation\n", spec.key.code, spec.key.order);
  std::printf("constexpr double %s[] = {\n", name.c_str());
  // Operations run outermost, so the rows are written transposed. C3v has the characters of A1, A2
  // and E plus two matrix rows of E: five values on each of six lines.
  for (std::size_t k = 0; k < ops.size(); ++k) {
    std::printf("   ");
    for (const auto& row : rows) std::printf(" %s,", realValue(row[k], spec.sqrt3Half).c_str());
    std::printf("\n");
  }
  std::printf("};\n\n");
  std::vector<std::string> labels;
  for (const Irrep& r : irreps) labels.push_back(upperLabel(r.label));
  char buf[256];
  // A positional initializer: its order has to follow the members of RealCharacterTable.
  std::snprintf(buf, sizeof buf, "{\"%s\", %d, %s, %zu, %zu, %zu, %d, %s, %s, %s}", spec.key.code, spec.key.order,
                spec.key.anyOrder ? "true" : "false", ops.size(), irreps.size(), rows.size(),
                complexPairs(spec.key.code, irreps) ? 1 : 0, spec.usable ? "true" : "false",
                labelLiteral(labels).c_str(), name.c_str());
  entries.push_back(buf);
}

void emitInteger(const GroupKey& key, std::vector<std::string>& entries) {
  const std::vector<Mat3> ops = listOf(key);
  const std::vector<Irrep> irreps = irrepsOf(key.code, key.order);
  const auto rows = characters(irreps, ops);
  const std::string name = "kInteger" + identifier(key);
  std::printf("constexpr int %s[] = {\n", name.c_str());
  std::vector<std::string> labels;
  for (std::size_t r = 0; r < irreps.size(); ++r) {
    std::printf("   ");
    // One line per representation here, the opposite layout to the real tables. Irrational
    // characters are rounded too: in C5, E1 has 0.618 and -1.618, stored as 1 and -2.
    for (double v : rows[r]) std::printf(" %d,", roundHalfAway(v));
    std::printf("  // %s\n", irreps[r].label.c_str());
    labels.push_back(irreps[r].label);
  }
  std::printf("};\n\n");
  char buf[256];
  std::snprintf(buf, sizeof buf, "{\"%s\", %d, %s, %zu, %zu, %s, %s}", key.code, key.order,
                key.anyOrder ? "true" : "false", ops.size(), irreps.size(), labelLiteral(labels).c_str(),
                name.c_str());
  entries.push_back(buf);
}

std::string intList(const std::vector<int>& v) {
  std::string s = "{";
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "}";
}

void emitDegenerate() {
  // The count is written out, unlike those in main, and has to equal the number of keys from
  // degenerateGroups().
  std::printf("constexpr std::array<DegenerateGroup, 29> degrplist = {{\n");
  std::vector<Mat3> tdOps;
  std::vector<int> tdMap, tdWeight;
  for (const GroupKey& key : degenerateGroups()) {
    const std::string code = key.code;
    if (code == "TDa" || code == "TDb") {
      // The second chance for Td: the E representation for "TDb", T2 for "TDa".
      const int d = code == "TDa" ? 3 : 2;
      // There is no break, so the last match wins: T1 and T2 both have dimension 3, and T2 is kept
      // because irrepsOf lists it later.
      Irrep rep;
      for (const Irrep& r : irrepsOf("TD ", 3))
        if (r.dimension() == d) rep = r;
      std::vector<double> chars;
      for (const Mat3& m : tdOps) chars.push_back(character(rep, m));
      // These rows leave the class map empty and put the divisors where the weights go. For T2 a
      // mirror plane has 6 members, weight 1 and character 1, so 6 * 1 / 3 gives -2; a three-fold
      // rotation has character 0 and gives 1.
      std::printf("    {\"%s\", %d, {}, %s},\n", key.code, key.order,
                  intList(tdSecondChance(d, chars, tdMap, tdWeight)).c_str());
      continue;
    }
    const std::vector<Mat3> ops = listOf(key);
    const std::vector<int> map = realClassMap(code, ops);
    const std::vector<int> weight = classWeights(code, ops, map);
    // Kept for the "TDa" and "TDb" rows, which build no list of their own; "TD " therefore has to
    // precede them in degenerateGroups().
    if (code == "TD ") {
      tdOps = ops;
      tdMap = map;
      tdWeight = weight;
    }
    std::printf("    {\"%s\", %d, %s,\n     %s},\n", key.code, key.order, intList(map).c_str(), intList(weight).c_str());
  }
  std::printf("}};\n\n");
}

}  // namespace

int main() {
  // h, r and rs come first because the real arrays use them by name. The 14 and 16 decimals
  // reproduce all the digits of the two constants.
  std::printf(
      "// Generated by tools/character_tables/generate_character_tables from the operation lists of\n"
      "// the operation builder; regenerate instead of editing.\n"
      "#include \"symmetry/tables/character_tables.h\"\n\n"
      "namespace corvin {\n"
      "namespace {\n\n"
      "constexpr double h = 0.5;\n"
      "constexpr double r = %.14f;  // sqrt(3)/2\n"
      "constexpr double rs = %.16f;  // sqrt(3)/2 in single precision\n\n",
      kSqrt3Half, kSqrt3HalfSingle);
  std::vector<std::string> realEntries, integerEntries;
  for (const RealTableSpec& spec : realTableSpecs()) emitReal(spec, realEntries);
  for (const GroupKey& key : integerTableGroups()) emitInteger(key, integerEntries);
  std::printf("}  // namespace\n\n");
  std::printf("constexpr std::array<RealCharacterTable, %zu> kRealCharacterTables = {{\n", realEntries.size());
  for (const std::string& e : realEntries) std::printf("    %s,\n", e.c_str());
  std::printf("}};\n\n");
  std::printf("constexpr std::array<IntegerCharacterTable, %zu> kIntegerCharacterTables = {{\n", integerEntries.size());
  for (const std::string& e : integerEntries) std::printf("    %s,\n", e.c_str());
  std::printf("}};\n\n");
  emitDegenerate();
  std::printf("}  // namespace corvin\n");
  return 0;
}
