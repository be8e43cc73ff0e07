// An upper bound on the number of centres that any rigid fit of two corresponding point sets can
// leave matched, from their pairwise distances alone.
#pragma once

namespace corvin {

// A fit flags centre i matched when its moved position lies within sqrt(3u_i) of its reference,
// u_i = (0.6 r_i)^2. Two centres i and j can both be matched only if their distance within the
// moving set and within the reference set differ by no more than the sum of those reaches (a rigid
// motion keeps distances). Returns whether some set of more than `limit` centres is pairwise
// compatible in that sense: false proves that no fit matches more than `limit` centres. Errs
// towards true: a margin covers the rounding of the fit's transforms, and inputs it cannot judge
// (more than 64 centres, values that are not finite) give true whenever n > limit.
bool mayMatchMoreThan(int limit, int n, const double* fixedXyz, const double* movingXyz, const double* radii);

}  // namespace corvin
