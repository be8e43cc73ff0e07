// Orbital labels and symmetry-adapted functions for the group the search finds for an arbitrary small
// molecule, with a basis of arbitrary shells on its atoms and arbitrary orbital coefficients; then with
// the caller's counts, tables and shell images spoiled. Arrays are exactly sized heap blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "corvin/symmetry.h"
#include "fuzz_input.h"
#include "harness.h"
#include "symmetry/tables/shell_transforms.h"
#include "symmetry_input.h"

namespace {

using corvin::fuzz::FuzzInput;
using corvin::kMaxOps;
using corvin::fuzz::Molecule;

constexpr int kMaxAtoms = 6;
// Bounds the shells drawn, not the basis: eight shells drawn for atom 1 and repeated on 6 atoms
// give 48.
constexpr int kMaxShells = 8;

struct Shell {
  // The value doubles as the shell's number of basis functions, so summing kind gives the basis
  // size.
  int kind;  // 1 s, 3 p, 4 sp, 5 spherical d, 6 Cartesian d
  int atom;  // from 1
};

template <typename T>
std::unique_ptr<T[]> block(const std::vector<T>& v) {
  // A vector's spare capacity could hide an overrun, hence the copy; an empty vector still gets a
  // block of one element.
  auto b = std::make_unique<T[]>(std::max<std::size_t>(v.size(), 1));
  std::copy(v.begin(), v.end(), b.get());
  return b;
}

// Builds arguments for symorb_ that agree with each other, spoils at most one of them in the
// switch, and only then copies them into blocks, so the spoiled value is what the routine reads.
void adapted(FuzzInput& in, const char* grp, int norder, int nops, const int* atmperm, const double* symops,
             const std::vector<Shell>& shells, int natoms) {
  const int ispher = in.pick(0, 1);
  const int nshell = static_cast<int>(shells.size());
  std::vector<int> ishfirst, ishkind;
  int nbf = 0;
  // Starting indices count from 1: with ispher 1, kinds 1, 3 and 6 start at 1, 2 and 5, and nbf
  // ends at 9.
  for (const Shell& s : shells) {
    ishfirst.push_back(nbf + 1);
    // One ispher flag covers the whole call, so d shells drawn in the other form are converted
    // before they are counted.
    const int kind = (s.kind == 5 || s.kind == 6) ? (ispher ? 5 : 6) : s.kind;
    ishkind.push_back(kind);
    nbf += kind;
  }
  // The image of a shell is the shell at the same place among the shells of the image atom.
  std::vector<int> shlperm(static_cast<std::size_t>(kMaxOps) * std::max(nshell, 1), 0);
  // Entries count from 1, and 0 stays where the image atom has too few shells. With shells on
  // atoms 1, 1, 2, 2 and an operation taking atom 1 to atom 2, the second shell has place 1 and
  // maps to shell 4.
  for (int s = 0; s < nshell; ++s) {
    int place = 0;
    for (int t = 0; t < s; ++t) place += shells[t].atom == shells[s].atom;
    for (int k = 0; k < nops; ++k) {
      const int image = atmperm[k + kMaxOps * (shells[s].atom - 1)];
      int seen = 0;
      for (int t = 0; t < nshell; ++t)
        if (shells[t].atom == image && seen++ == place) shlperm[k + kMaxOps * s] = t + 1;
    }
  }
  std::vector<double> ptrans(9 * kMaxOps, 0.0), dtrans(36 * kMaxOps, 0.0);
  for (int k = 0; k < nops; ++k) {
    std::copy(symops + 9 * k, symops + 9 * k + 9, ptrans.begin() + 9 * k);
    corvin::dShellTransform(symops + 9 * k, ispher != 0, dtrans.data() + 36 * k);
  }
  std::vector<double> chartab(24 * kMaxOps, 0.0);
  std::vector<char> labels(3 * 12, ' ');
  int lok = 0, nirr = 0, nrow = 0, icplx = 0;
  chtabl_(grp, &norder, &lok, &nirr, &nrow, &icplx, labels.data(), chartab.data(), 3, 3);
  int lmax = in.integer(0, 2);

  // Spoil one argument now and then.
  int callNops = nops;
  // Draws 6 and 7 leave the arguments consistent. Case 0 stays within the first shell's column,
  // which exists even when there are no shells.
  switch (in.pick(0, 7)) {
    case 0: shlperm[in.pick(0, kMaxOps - 1)] = in.integer(0, nshell); break;
    case 1: callNops = in.integer(0, kMaxOps); break;
    case 2: nirr = in.integer(0, 12); break;
    case 3: nrow = in.integer(0, 24); break;
    case 4: lmax = in.integer(-1, 3); break;
    case 5: chartab[in.pick(0, 23)] = in.real(); break;
    default: break;
  }
  // symorb_ gets only a pointer to the table, so counts beyond its 24 by kMaxOps entries would
  // send it outside through the caller's fault. Such calls get 0 rows instead.
  if (nrow < 0 || nrow > 24 || (nrow > 0 && callNops > kMaxOps)) nrow = 0;
  (void)natoms;

  const auto sp = block(shlperm);
  const auto pt = block(ptrans);
  const auto dt = block(dtrans);
  const auto first = block(ishfirst);
  const auto kinds = block(ishkind);
  const auto table = block(chartab);
  const auto labelText = block(labels);
  // The starting value is no valid count, so the check after the call can tell an untouched nsym
  // from one that must fit the 24 places of symcnt, symdim and symlab.
  int nsym = -7;
  const auto symcnt = std::make_unique<int[]>(24);
  const auto symdim = std::make_unique<int[]>(24);
  const auto symlab = std::make_unique<char[]>(3 * 24);
  const auto coef = std::make_unique<double[]>(static_cast<std::size_t>(std::max(nbf, 1)) * std::max(nbf, 1));
  symorb_(&ispher, &nshell, &nbf, &lmax, &callNops, sp.get(), pt.get(), dt.get(), first.get(), kinds.get(),
          table.get(), &nirr, &nrow, &icplx, labelText.get(), &nsym, symcnt.get(), symdim.get(), symlab.get(),
          coef.get(), 3, 3);
  FUZZ_CHECK(nsym == -7 || (nsym >= 0 && nsym <= 24));
}

void labelled(FuzzInput& in, const char* grp, int norder, int nops, const int* atmperm, const double* symops,
              const std::vector<Shell>& shells, int natoms) {
  std::vector<shellrec> recs;
  int nbf = 0;
  for (const Shell& s : shells) {
    shellrec r{};
    // Class 0 is s, 1 covers p and sp, 2 covers d; shellform then separates the pairs, being 1 for
    // kinds 3 and 5.
    r.shellclass = s.kind == 1 ? 0 : (s.kind <= 4 ? 1 : 2);
    r.shellform = (s.kind == 3 || s.kind == 5) ? 1 : 0;
    r.shellatom = s.atom;
    recs.push_back(r);
    nbf += s.kind;
  }
  if (in.pick(0, 3) == 0 && !recs.empty()) recs[in.pick(0, static_cast<int>(recs.size()) - 1)].shellatom = in.integer(1, natoms);
  // From here nbf may disagree with the shells; the arrays below are sized from nbf, not from the
  // shell list.
  if (in.pick(0, 3) == 0) nbf = in.pick(1, 40);
  if (nbf < 1) nbf = 1;
  const int nshell = static_cast<int>(recs.size());
  const auto shellBlock = block(recs);
  const auto cmo = std::make_unique<double[]>(static_cast<std::size_t>(nbf) * nbf);
  // Mostly an identity matrix: with nbf 3 the diagonal is q = 0, 4 and 8. Some entries are
  // replaced by numbers from the input.
  for (int q = 0; q < nbf * nbf; ++q) cmo[q] = in.pick(0, 3) == 0 ? in.real() : (q % (nbf + 1) == 0 ? 1.0 : 0.0);
  const auto ifirst = std::make_unique<int[]>(natoms);
  const auto ichr = std::make_unique<int[]>(static_cast<std::size_t>(nops) * nbf);
  const auto labels = std::make_unique<char[]>(3 * static_cast<std::size_t>(nbf));
  getsyml_(&natoms, &nbf, &nshell, shellBlock.get(), &nops, grp, &norder, atmperm, symops, ifirst.get(), ichr.get(),
           cmo.get(), labels.get(), 3, 3 * nbf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  FuzzInput in(data, size);
  const bool labels = in.pick(0, 1) == 0;
  const Molecule m = corvin::fuzz::molecule(in, kMaxAtoms);
  const double tol = in.pick(0, 1) == 0 ? 0.01 : in.real();
  const int on = 1, off = 0;
  char grp[4] = "   ";
  int norder = 0, nops = 0, status = 0;
  const auto work = std::make_unique<double[]>(3 * m.atoms);
  const auto R = std::make_unique<double[]>(9);
  const auto atmperm = std::make_unique<int[]>(static_cast<std::size_t>(kMaxOps) * m.atoms);
  const auto symops = std::make_unique<double[]>(9 * kMaxOps);
  symtryq_(&m.atoms, m.types.get(), m.xyz.get(), grp, &norder, work.get(), R.get(), &nops, atmperm.get(),
           symops.get(), &tol, &on, &off, &status, 3);
  // nops bounds the walk over atmperm just below, so it is checked before that use.
  FUZZ_CHECK(nops >= 1 && nops <= kMaxOps);
  // Operations that still leave an atom without partner cannot carry shells: use the identity alone.
  for (int i = 0; i < m.atoms; ++i)
    for (int k = 0; k < nops; ++k)
      if (atmperm[k + kMaxOps * i] < 1 || atmperm[k + kMaxOps * i] > m.atoms) nops = 1;

  std::vector<Shell> shells;
  const int nshell = in.pick(0, kMaxShells);
  constexpr int kKinds[] = {1, 3, 4, 5, 6};
  for (int s = 0; s < nshell; ++s) shells.push_back({kKinds[in.pick(0, 4)], in.pick(1, m.atoms)});
  // Every atom of an orbit carries the same shells, in atom order, so images exist.
  std::vector<Shell> basis;
  for (int atom = 1; atom <= m.atoms; ++atom)
    for (const Shell& s : shells)
      if (s.atom == 1) basis.push_back({s.kind, atom});
  // The list as drawn may leave an image atom without a matching shell; adapted then passes 0 as
  // that shell's image.
  if (in.pick(0, 1) == 0) basis = shells;

  if (labels)
    labelled(in, grp, norder, nops, atmperm.get(), symops.get(), basis, m.atoms);
  else
    adapted(in, grp, norder, nops, atmperm.get(), symops.get(), basis, m.atoms);
  return 0;
}
