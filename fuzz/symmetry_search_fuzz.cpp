// The symmetry search and its drivers on arbitrary small coordinate sets (NaN, infinities, coincident
// atoms, huge and tiny values), then the orbit, symmetrisation and orbital-label routines on the
// operations the search found. Every output stays within its documented range.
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

// Each molecule has 1 to 10 atoms, so even the full permutation table stays a small block of
// kMaxOps * 10 ints.
constexpr int kMaxAtoms = 10;

// Compares exactly three bytes, so grp needs no terminator. The list leaves out "KH ", which only
// axes accepts, by a test of its own.
bool isGroupCode(const char* grp) {
  static constexpr const char* kCodes[] = {"C1 ", "CS ", "CI ", "CN ", "CNV", "CNH", "S2N", "DN ", "DND",
                                           "DNH", "CIV", "DIH", "TD ", "TH ", "O  ", "OH ", "IH "};
  for (const char* code : kCodes)
    if (std::memcmp(grp, code, 3) == 0) return true;
  return false;
}

// The permutation table's first nops columns hold atoms 1..natoms or 0.
bool permutationsInRange(const int* atmperm, int nops, int natoms) {
  for (int i = 0; i < natoms; ++i)
    for (int k = 0; k < nops; ++k) {
      // The stride is kMaxOps whatever nops is: operation k = 2 of atom i = 1 sits at element
      // kMaxOps + 2. Columns from nops on are not looked at.
      const int a = atmperm[k + kMaxOps * i];
      if (a < 0 || a > natoms) return false;
    }
  return true;
}

// The orbit and symmetrisation routines on a table the search produced.
void useOperations(FuzzInput& in, const Molecule& m, const char* grp, int norder, int nops, const int* atmperm,
                   const double* symops) {
  const int natoms = m.atoms;
  const auto iuniq = std::make_unique<int[]>(natoms);
  const auto iwork = std::make_unique<int[]>(static_cast<std::size_t>(natoms) * natoms);
  int ndof = -7, nuniq = 0, ierr = 0;
  // Must run first, because nuniq and iuniq feed the three calls below. The trailing 3 is the
  // length of grp, passed by value after the other arguments.
  mmnumdof_(&natoms, &nops, grp, &norder, &ndof, &nuniq, iuniq.get(), atmperm, iwork.get(), &ierr, 3);
  FUZZ_CHECK(ierr == 0 || ierr == 15 || ierr == 16 || ierr == 17);
  if (ierr != 0) return;
  FUZZ_CHECK(nuniq >= 1 && nuniq <= natoms);

  const auto xyz = std::make_unique<double[]>(3 * natoms);
  // The calls below work on a copy, so m keeps its coordinates. They share this one block, and
  // each starts from what the call before left there.
  std::memcpy(xyz.get(), m.xyz.get(), sizeof(double) * 3 * natoms);
  const double tol = in.real();
  tidysym_(&natoms, &nuniq, iuniq.get(), &nops, atmperm, symops, iwork.get(), xyz.get(), &tol);
  forcesym_(&natoms, &nuniq, iuniq.get(), &nops, atmperm, symops, xyz.get());
  symgrad_(&natoms, &nuniq, iuniq.get(), &nops, atmperm, symops, iwork.get(), xyz.get());

  const int iflags = in.pick(0, 3);
  int nopsout = -7;
  const auto atmpermout = std::make_unique<int[]>(static_cast<std::size_t>(kMaxOps) * natoms);
  const auto symopsout = std::make_unique<double[]>(9 * kMaxOps);
  unqops_(&iflags, &nops, &natoms, atmperm, symops, &nopsout, atmpermout.get(), symopsout.get());
  // The filtered list can't be empty or longer than its source, which also keeps it within the
  // kMaxOps places of the output blocks.
  FUZZ_CHECK(nopsout >= 1 && nopsout <= nops);

  // Orbital labels for a few shells on these atoms and arbitrary orbital coefficients.
  const int nbf = in.pick(1, 20);
  const int nshell = in.pick(0, 6);
  // With nshell = 0 one record is still allocated, so the pointer passed on refers to a real
  // record.
  const auto shells = std::make_unique<shellrec[]>(nshell > 0 ? nshell : 1);
  for (int s = 0; s < nshell; ++s) {
    shells[s] = shellrec{};
    shells[s].shellclass = in.integer(0, 2);
    shells[s].shellatom = in.integer(1, natoms);
    shells[s].shellform = in.pick(0, 1);
  }
  const auto cmo = std::make_unique<double[]>(static_cast<std::size_t>(nbf) * nbf);
  // Only a pick of 0 draws a value; picks 1 to 3 leave 0.0, which gives sparse orbitals and uses
  // less input.
  for (int q = 0; q < nbf * nbf; ++q) cmo[q] = in.pick(0, 3) == 0 ? in.real() : 0.0;
  const auto ifirst = std::make_unique<int[]>(natoms);
  const auto ichr = std::make_unique<int[]>(static_cast<std::size_t>(nops) * nbf);
  const auto labels = std::make_unique<char[]>(3 * static_cast<std::size_t>(nbf));
  // The two lengths at the end follow the order of the character arguments: 3 for grp, then 3 *
  // nbf for labels, which has no terminator.
  getsyml_(&natoms, &nbf, &nshell, shells.get(), &nops, grp, &norder, atmperm, symops, ifirst.get(), ichr.get(),
           cmo.get(), labels.get(), 3, 3 * nbf);
}

// Runs symtry_ or, when quiet, symtryq_ with the same draws, then hands the operations found to
// useOperations.
void driver(FuzzInput& in, const Molecule& m, bool quiet) {
  const int natoms = in.count(m.atoms);
  const double tol = in.real();
  const int use1 = in.pick(0, 3), use2 = in.pick(0, 1);
  const auto grp = std::make_unique<char[]>(3);
  // -7 lies outside the accepted range of nops, so a call that leaves nops unwritten fails the
  // check below.
  int norder = -7, nops = -7, status = -7;
  const auto work = std::make_unique<double[]>(3 * m.atoms);
  const auto R = std::make_unique<double[]>(9);
  const auto atmperm = std::make_unique<int[]>(static_cast<std::size_t>(kMaxOps) * m.atoms);
  const auto symops = std::make_unique<double[]>(9 * kMaxOps);
  if (quiet) {
    symtryq_(&natoms, m.types.get(), m.xyz.get(), grp.get(), &norder, work.get(), R.get(), &nops, atmperm.get(),
             symops.get(), &tol, &use1, &use2, &status, 3);
  } else {
    symtry_(&natoms, m.types.get(), m.xyz.get(), grp.get(), &norder, work.get(), R.get(), &nops, atmperm.get(),
            symops.get(), &tol, &use1, &use2, 3);
  }
  // The blocks are sized by m.atoms, while natoms may differ from it. The call is still made with
  // such a count, but its outputs are neither checked nor passed on.
  if (natoms != m.atoms) return;
  FUZZ_CHECK(isGroupCode(grp.get()));
  FUZZ_CHECK(nops >= 1 && nops <= kMaxOps);
  FUZZ_CHECK(permutationsInRange(atmperm.get(), nops, m.atoms));
  // grp has three bytes and no room for a terminator, so a terminated copy goes on.
  char code[4] = {grp[0], grp[1], grp[2], '\0'};
  useOperations(in, m, code, norder, nops, atmperm.get(), symops.get());
}

void axes(FuzzInput& in, const Molecule& m) {
  const int natoms = in.count(m.atoms);
  double tol = in.real();
  const int use1 = in.pick(0, 3), use2 = in.pick(0, 1);
  const auto grp = std::make_unique<char[]>(3);
  int n = -7;
  const auto work = std::make_unique<double[]>(3 * m.atoms);
  const auto R = std::make_unique<double[]>(9);
  symaxs_(&natoms, m.types.get(), m.xyz.get(), work.get(), R.get(), grp.get(), &n, &tol, &use1, &use2, 3);
  // Unlike in driver, this check also applies when natoms differs from m.atoms.
  FUZZ_CHECK(isGroupCode(grp.get()) || std::memcmp(grp.get(), "KH ", 3) == 0);
}

void search(FuzzInput& in, const Molecule& m) {
  const int natoms = in.count(m.atoms);
  const auto grp = std::make_unique<char[]>(4);
  const auto grpA = std::make_unique<char[]>(4);
  int nops = -7, nuniq = -7, ndof = -7, nopsA = -7, nuniqA = -7, ndofA = -7;
  double rms = -7.0, dev = -7.0;
  const auto xyzA = std::make_unique<double[]>(3 * m.atoms);
  // Here the count goes by value and the group codes are C strings in four-byte blocks, so no
  // lengths are passed.
  const int found = symsearch_(natoms, m.types.get(), m.xyz.get(), grp.get(), &nops, &nuniq, &ndof, xyzA.get(),
                               grpA.get(), &nopsA, &nuniqA, &ndofA, &rms, &dev);
  (void)in;
  FUZZ_CHECK(found == 0 || found == 1);
  FUZZ_CHECK(std::memchr(grp.get(), '\0', 4) != nullptr);
  FUZZ_CHECK(nops >= 1 && nops <= kMaxOps);
  // The second set of results is judged only when the search reports 1; after 0 it may hold
  // anything.
  if (found == 1) {
    FUZZ_CHECK(std::memchr(grpA.get(), '\0', 4) != nullptr);
    FUZZ_CHECK(nopsA >= 1 && nopsA <= kMaxOps);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  FuzzInput in(data, size);
  // The entry is drawn before the molecule. Changing the order of draws changes what a stored
  // input stands for.
  const int entry = in.pick(0, 3);
  const Molecule m = corvin::fuzz::molecule(in, kMaxAtoms);
  switch (entry) {
    case 0: search(in, m); break;
    case 1: driver(in, m, false); break;
    case 2: driver(in, m, true); break;
    default: axes(in, m); break;
  }
  return 0;
}
