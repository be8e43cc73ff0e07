/*
 * Fills one centre row over a zeroed struct, so any field not assigned here reads as 0.
 */
#include "cfd_rows.h"

namespace corvin::bench {

CfdCenter cfdRow(int code, int group, double x, double y, double z, int priority) {
  CfdCenter c{};
  c.code = code;
  c.group = group;
  c.x = x;
  c.y = y;
  c.z = z;
  c.radius = 1.0;
  c.weight = 1.0;
  c.priority = priority;
  return c;
}

}  // namespace corvin::bench
