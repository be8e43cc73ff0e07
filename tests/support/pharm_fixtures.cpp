/*
 * Fills template rows and passes them to getPharm, wrapping the result in a handle that releases
 * it.
 */
#include "support/pharm_fixtures.h"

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
  // The preset text shows up in the message if getPharm leaves the buffer untouched, so a test can
  // notice.
  char errbuf[256] = "not cleared";
  Pharm* p = getPharm(static_cast<int>(rows.size()), rows.data(), verbosity, errbuf);
  if (message != nullptr) *message = errbuf;
  return PharmPtr(p, &releasePharm);
}

}  // namespace corvin::test
