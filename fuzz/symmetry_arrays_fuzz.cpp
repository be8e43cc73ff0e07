// The symmetry routines that take the caller's tables, counts and indices, given arbitrary ones:
// permutation tables with entries out of range, counts beyond the 48 places, arbitrary matrices and
// group codes. Arrays are exactly sized heap blocks, so any write or read outside them is reported.
#include <cstdint>
#include <cstring>
#include <memory>

#include "corvin/symmetry.h"
#include "fuzz_input.h"
#include "harness.h"
#include "symmetry_input.h"

namespace {

using corvin::fuzz::FuzzInput;
using corvin::kMaxOps;
using corvin::fuzz::Molecule;

constexpr int kMaxAtoms = 8;

struct Table {
  // The image of atom i under operation k sits at [k + kMaxOps * i], counted from 1; 0 names no
  // atom.
  std::unique_ptr<int[]> atmperm;
  std::unique_ptr<double[]> symops;
};

Table table(FuzzInput& in, int natoms) {
  Table t{std::make_unique<int[]>(static_cast<std::size_t>(kMaxOps) * natoms),
          std::make_unique<double[]>(9 * kMaxOps)};
  // A few operations drawn from the input, the rest the identity on atoms and space.
  const int drawn = in.pick(0, 6);
  // The whole table is filled whatever count is passed later, so counts up to kMaxOps meet
  // initialised entries. For the identity, e % 4 == 0 picks elements 0, 4 and 8, the diagonal.
  for (int k = 0; k < kMaxOps; ++k) {
    for (int i = 0; i < natoms; ++i) t.atmperm[k + kMaxOps * i] = k < drawn ? in.integer(0, natoms) : i + 1;
    for (int e = 0; e < 9; ++e) t.symops[9 * k + e] = k < drawn ? in.real() : (e % 4 == 0 ? 1.0 : 0.0);
  }
  return t;
}

// Calls mmnumdof_ first, then one of four routines on the same table and operation count, so a bad
// nops reaches both.
void orbits(FuzzInput& in, const Molecule& m) {
  const int natoms = m.atoms;
  const Table t = table(in, natoms);
  const int nops = in.integer(0, kMaxOps);
  const int norder = in.integer(0, 8);
  char grp[4];
  corvin::fuzz::groupCode(in, grp);
  const auto iuniq = std::make_unique<int[]>(natoms);
  const auto iwork = std::make_unique<int[]>(static_cast<std::size_t>(natoms) * natoms);
  // -7 is not an accepted ierr, so the check below also fails if mmnumdof_ returns without setting
  // it.
  int ndof = -7, nuniq = -7, ierr = -7;
  mmnumdof_(&natoms, &nops, grp, &norder, &ndof, &nuniq, iuniq.get(), t.atmperm.get(), iwork.get(), &ierr, 3);
  FUZZ_CHECK(ierr == 0 || ierr == 15 || ierr == 16 || ierr == 17);

  // The symmetrisers with arbitrary representatives and counts.
  const int count = in.integer(0, natoms);
  // Replaces whatever mmnumdof_ left in iuniq, so the next routine cannot count on representatives
  // that match the table.
  for (int p = 0; p < natoms; ++p) iuniq[p] = in.integer(0, natoms);
  const auto xyz = std::make_unique<double[]>(3 * natoms);
  std::memcpy(xyz.get(), m.xyz.get(), sizeof(double) * 3 * natoms);
  const double tol = in.real();
  // iuniq holds natoms entries, so a larger count would overrun it by the caller's doing: with 5
  // atoms, 9 becomes 5, while -2 passes through.
  const int uniq = count <= natoms ? count : natoms;
  switch (in.pick(0, 3)) {
    case 0:
      tidysym_(&natoms, &uniq, iuniq.get(), &nops, t.atmperm.get(), t.symops.get(), iwork.get(), xyz.get(), &tol);
      break;
    case 1: forcesym_(&natoms, &uniq, iuniq.get(), &nops, t.atmperm.get(), t.symops.get(), xyz.get()); break;
    case 2:
      symgrad_(&natoms, &uniq, iuniq.get(), &nops, t.atmperm.get(), t.symops.get(), iwork.get(), xyz.get());
      break;
    default: {
      const int iflags = in.integer(0, 3);
      int nopsout = -7;
      const auto atmpermout = std::make_unique<int[]>(static_cast<std::size_t>(kMaxOps) * natoms);
      const auto symopsout = std::make_unique<double[]>(9 * kMaxOps);
      unqops_(&iflags, &nops, &natoms, t.atmperm.get(), t.symops.get(), &nopsout, atmpermout.get(), symopsout.get());
      // nopsout starts at -7, so this also requires unqops_ to set it when given a count it cannot
      // use.
      FUZZ_CHECK(nopsout >= 0 && nopsout <= kMaxOps);
      break;
    }
  }
}

void operations(FuzzInput& in, const Molecule& m) {
  Table t = table(in, m.atoms);
  int nop = in.integer(0, kMaxOps);
  // Both routines receive nop by pointer and may change it; the old count is needed to judge the
  // result.
  const int before = nop;
  double M[9];
  for (double& v : M) v = in.real();
  if (in.pick(0, 1) == 0) {
    chkatm_(&nop, M, &m.atoms, m.types.get(), m.xyz.get(), t.atmperm.get(), t.symops.get());
    // Exactly one place is taken when one is free: 47 becomes 48, while 48 or -1 stays as it was.
    FUZZ_CHECK(nop == ((before >= 0 && before < kMaxOps) ? before + 1 : before));
  } else {
    const auto R = std::make_unique<double[]>(9);
    for (int e = 0; e < 9; ++e) R[e] = in.real();
    const double tol = in.real();
    tetra_(&m.atoms, m.types.get(), m.xyz.get(), R.get(), &nop, t.atmperm.get(), t.symops.get(), &tol);
    // 29 places are needed: a list holding more than 19 is left alone.
    if (before >= 0 && before <= kMaxOps - 29)
      FUZZ_CHECK(nop >= before && nop <= kMaxOps);
    else
      FUZZ_CHECK(nop == before);
  }
}

void primitives(FuzzInput& in, const Molecule& m) {
  const int n = in.count(m.atoms);
  double cm[3];
  center_(&n, m.types.get(), m.xyz.get(), cm);
  double r[9], axis[3], angle = in.real(), scale = 0.0;
  for (double& v : axis) v = in.real();
  grotmat_(r, &angle, axis);
  // About half the runs replace the matrix from grotmat_ with nine arbitrary numbers, so rm2vec_
  // also meets matrices that are no rotation.
  if (in.pick(0, 1) == 0)
    for (double& v : r) v = in.real();
  rm2vec_(r, axis, &angle, &scale);
  // A matrix with NaN or infinite entries carries no promise about scale, so only finite ones are
  // tested.
  if (corvin::fuzz::allFinite(r, 9)) FUZZ_CHECK(!std::isnan(scale));

  char grp[4];
  corvin::fuzz::groupCode(in, grp);
  const int order = in.integer(0, 12);
  const int nops = in.integer(0, kMaxOps);
  // 7 is neither accepted answer, so a lok left unset fails the check.
  int lok = 7, nirr = -7, nrow = -7, icplx = -7;
  const auto labels = std::make_unique<char[]>(3 * 12);
  const auto chartab = std::make_unique<double[]>(static_cast<std::size_t>(2 * 12) * kMaxOps);
  chtabl_(grp, &order, &lok, &nirr, &nrow, &icplx, labels.get(), chartab.get(), 3, 3);
  FUZZ_CHECK(lok == 0 || lok == -1);
  // Room for the nops columns asked for; a count beyond any group order (48) must be refused.
  const auto ichartab = std::make_unique<int[]>(static_cast<std::size_t>(12) * (nops > 0 && nops <= kMaxOps ? nops : 1));
  // Reset because chtabl_ has just left an accepted value here, which would hide a fillchar_ that
  // sets nothing.
  lok = 7;
  fillchar_(grp, &order, &nops, &lok, &nirr, labels.get(), ichartab.get(), 3, 3);
  FUZZ_CHECK(lok == 0 || lok == -1);

  char name[4];
  std::memcpy(name, grp, 4);
  prettygroup_(name, in.integer(0, 99));
  FUZZ_CHECK(name[3] == '\0');
  // Three bytes with no room for a terminator, so code that writes or relies on one leaves the
  // block.
  const auto fixed = std::make_unique<char[]>(3);
  std::memcpy(fixed.get(), grp, 3);
  const int fn = in.integer(0, 99);
  prettygroupf_(fixed.get(), &fn, 3);
  prettygroupf_(fixed.get(), &fn, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  FuzzInput in(data, size);
  // Input is consumed in order, so moving or adding a draw changes what a saved input means.
  const int entry = in.pick(0, 2);
  const Molecule m = corvin::fuzz::molecule(in, kMaxAtoms);
  switch (entry) {
    case 0: orbits(in, m); break;
    case 1: operations(in, m); break;
    default: primitives(in, m); break;
  }
  return 0;
}
