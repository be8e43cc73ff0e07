/*
 * Fills template rows, passes them to getPharm under an owning pointer and reads kept matches back
 * as comparable records.
 */
#include "support/pharm_fixtures.h"

#include <cstring>

namespace corvin::test {

CfdCenter centerRow(int code, int group, double x, double y, double z, double radius, double weight,
                    int priority) {
  CfdCenter c{};
  c.code = code;
  c.group = group;
  c.x = x;
  c.y = y;
  c.z = z;
  c.radius = radius;
  c.weight = weight;
  c.priority = priority;
  return c;
}

PharmPtr makePharm(const std::vector<CfdCenter>& rows, int verbosity, std::string* message) {
  char errbuf[256] = "not cleared";
  // errbuf starts non-empty, so a call that leaves it unwritten cannot pass for an empty success
  // message.
  Pharm* p = getPharm(static_cast<int>(rows.size()), rows.data(), verbosity, errbuf);
  if (message != nullptr) *message = errbuf;
  return PharmPtr(p, &releasePharm);
}

bool KeptMatch::operator==(const KeptMatch& o) const {
  // memcmp separates 0.0 from -0.0 and matches identical NaNs; exclVol and rot compare by value.
  return code == o.code && std::memcmp(&score, &o.score, sizeof score) == 0 &&
         std::memcmp(&dist2, &o.dist2, sizeof dist2) == 0 && exclVol == o.exclVol && nMatched == o.nMatched &&
         mirror == o.mirror && rot == o.rot && assign == o.assign;
}

KeptMatch readMatch(const Pharm* p, int idx, int nRows) {
  KeptMatch k;
  // Sized before the call gets its pointer; -9 marks entries left unwritten.
  k.assign.assign(static_cast<std::size_t>(nRows), -9);
  k.code = getAlignRotx3(p, idx, &k.score, &k.dist2, &k.nMatched, k.rot.data(), k.assign.data(), &k.exclVol,
                         &k.mirror);
  return k;
}

}  // namespace corvin::test
