/*
 * Holds one table of point-group codes, each with how its order is to be read and where the code
 * occurs, and looks a code up in it by linear search.
 */
#include "symmetry/conventions.h"

namespace corvin {

// Codes are blank-padded to three characters. "S2N" and "SN " differ in their order: fmtgroup_
// doubles it only for "S2N", so "S2N" with 2 and "SN " with 4 both show S4.
constexpr std::array<GroupCodeInfo, 20> kGroupCodes{{
    {"C1 ", GroupOrder::One, GroupScope::Yielded},
    {"CS ", GroupOrder::One, GroupScope::Yielded},
    {"CI ", GroupOrder::One, GroupScope::Yielded},
    {"CN ", GroupOrder::Principal, GroupScope::Yielded},
    {"CNV", GroupOrder::Principal, GroupScope::Yielded},
    {"CNH", GroupOrder::Principal, GroupScope::Yielded},
    {"S2N", GroupOrder::HalfImproper, GroupScope::Yielded},
    {"DN ", GroupOrder::Principal, GroupScope::Yielded},
    {"DND", GroupOrder::Principal, GroupScope::Yielded},
    {"DNH", GroupOrder::Principal, GroupScope::Yielded},
    {"CIV", GroupOrder::One, GroupScope::Yielded},
    {"DIH", GroupOrder::One, GroupScope::Yielded},
    {"TD ", GroupOrder::PrincipalFound, GroupScope::Yielded},
    {"TH ", GroupOrder::PrincipalFound, GroupScope::Yielded},
    {"O  ", GroupOrder::PrincipalFound, GroupScope::Yielded},
    {"OH ", GroupOrder::PrincipalFound, GroupScope::Yielded},
    {"IH ", GroupOrder::PrincipalFound, GroupScope::Yielded},
    {"KH ", GroupOrder::Ignored, GroupScope::SingleAtom},
    {"T  ", GroupOrder::Ignored, GroupScope::DofCountOnly},
    {"SN ", GroupOrder::Improper, GroupScope::FormatterOnly},
}};

// The result points into the static table, so callers never free it; an unlisted code gives null,
// which they must check for.
const GroupCodeInfo* findGroupCode(const char* grp) {
  // Bound by reference, since the address of a loop copy would dangle after return.
  for (const GroupCodeInfo& info : kGroupCodes) {
    if (sameGroup(grp, info.code)) return &info;
  }
  return nullptr;
}

}  // namespace corvin
