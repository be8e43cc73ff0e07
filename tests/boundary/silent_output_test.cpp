// With the output callback replaced, the library writes nothing to standard output or standard error,
// whatever it is given: every report, warning and error message goes through the channel. A child
// process runs a sweep of hostile input through every export with both descriptors redirected into a
// file; the file must stay empty while the callback receives the reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "corvin/corvin.h"
#include "support/molecules.h"

namespace {

// These values are pushed through numeric arguments below. kHuge is finite but its square
// overflows to infinity, kTiny squares to zero, and 5e-324 is the smallest positive double, so a
// check for finite or positive input alone does not keep later products in range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHuge = 1e300;
constexpr double kTiny = 1e-300;
const double kHostileReals[] = {0.0, -0.0, kNaN, kInf, -kInf, kHuge, -kHuge, kTiny, 5e-324, 1.0};

// The count belongs to one process: after the fork the child increments its own copy, so the
// parent learns the outcome through the exit status and not by reading this variable.
int pieces = 0;
int countPiece(const char* /*text*/) {
  ++pieces;
  return 0;
}

// ---- output channel and CFD vocabulary
void sweepVocabulary() {
  char name[180], priority[12];
  // The codes with the top bit set are written as unsigned literals and cast, because their
  // hexadecimal values do not fit a signed int.
  for (int code : {0, 1, 6, 112, 113, -1, 501, 503, 504, INT_MIN, INT_MAX, static_cast<int>(0xC0000000u),
                   static_cast<int>(0xFFFFFFFFu), static_cast<int>(0x8000FF00u)}) {
    getCFDstring(code, name);
    getCFDstring(code, nullptr);
    getCFDpriorityString(code, priority);
    getCFDpriorityString(code, nullptr);
  }
  const std::string longText(1000, 'H');
  // The cast gives null the type const char*; a bare nullptr would leave the braced list without a
  // single element type to deduce. longText is a named variable so that its c_str() pointer stays
  // valid throughout the loop.
  for (const char* text : {static_cast<const char*>(nullptr), "", "|", "||", "HBA_center|", "|POS", "Xx|Yy",
                           "0x", "-99999999999999999999", "\x01\x7f\xff", longText.c_str()}) {
    getCFDcode(text);
  }
  isSetAlignOutputSet();
}

// ---- templates
CfdCenter row(int code, int group, double x, double radius = 1.0, int priority = 0) {
  // Value initialization zeroes the fields that are not set here. The centers lie on the line y =
  // x / 2 in the plane z = 0, so x = 3 gives (3, 1.5, 0), and a NaN x makes y NaN as well.
  CfdCenter c{};
  c.code = code;
  c.group = group;
  c.x = x;
  c.y = 0.5 * x;
  c.z = 0.0;
  c.radius = radius;
  c.weight = 1.0;
  c.priority = priority;
  return c;
}

void sweepTemplates() {
  const int hba = static_cast<int>(0x80000001u), lp = static_cast<int>(0x80000002u);
  const int hbd = static_cast<int>(0x80000010u), empty = static_cast<int>(0xC0000000u);
  // The order matters: templates[0] is reused below as the valid template and as the base of the
  // molecule, and templates[1] is the single row passed with a null error buffer. Put new cases at
  // the end.
  const std::vector<std::vector<CfdCenter>> templates = {
      {row(hba, 0, 0.0), row(lp, 0, 1.0), row(hbd, 1, 3.0), row(empty, 2, 5.0)},  // valid
      {row(lp, 7, 0.0)},                                                         // second part without owner
      {row(hba, -1, 0.0)},                                                       // negative group
      {row(hba, 0, kNaN)},                                                       // position not finite
      {row(hba, 0, 0.0, 0.0)},                                                   // zero radius
      {row(hba, 0, 0.0), row(lp, 0, 1.0, 1.0, 1), row(lp, 0, 2.0, 1.0, 2)},       // mixed priorities
      {row(hba, 0, 0.0), row(lp, 0, 1), row(lp, 0, 2), row(lp, 0, 3), row(lp, 0, 4), row(lp, 0, 5), row(lp, 0, 6),
       row(lp, 0, 7), row(lp, 0, 8), row(lp, 0, 9)},  // nine second parts
      {row(0, 0, 0.0, 1.0, 5)},                         // nothing but ignored rows
  };
  char errbuf[256];
  for (const auto& rows : templates) {
    for (int verbosity : {0, 1, 5}) {
      // The result is passed on unchecked, so if a refused template yields null, the two calls
      // after it receive that null too. The ten radius values are applied in turn to the same
      // object, not to a fresh one for each value.
      Pharm* p = getPharm(static_cast<int>(rows.size()), rows.data(), verbosity, errbuf);
      for (double f : kHostileReals) modPharmRads(p, f);
      releasePharm(p);
    }
  }
  // Matching against the valid template at its loudest, with every mode and refused calls.
  Pharm* loud = getPharm(static_cast<int>(templates[0].size()), templates[0].data(), 5, errbuf);
  std::vector<CfdCenter> molecule = templates[0];
  // Only x moves, so the copy is a rigid shift of the template by 0.3 and the distances between
  // its centers are kept. The extra row added next makes five centers against the template's four.
  for (CfdCenter& c : molecule) c.x += 0.3;
  molecule.push_back(row(hbd, 3, 2.0));
  int kept = 0;
  for (int mode : {0, 1, 2, 3, 4, 99, 100, 104, -1})
    for (int flags : {0, 1}) {
      // The nine modes and two flag values give 18 combinations, each run once with the five
      // centers and once with just the first two.
      getCfdMatches(loud, static_cast<int>(molecule.size()), molecule.data(), mode, flags, flags, &kept, errbuf);
      getCfdMatches(loud, 2, molecule.data(), mode, flags, flags, &kept, errbuf);
    }
  // The molecule is damaged only after the mode loop, so that the combinations above run on finite
  // coordinates. The NaN position and the negative group then go in together, followed by a zero
  // count and null pointers.
  molecule[1].x = kNaN;
  molecule[2].group = -4;
  getCfdMatches(loud, static_cast<int>(molecule.size()), molecule.data(), 1, 1, 1, &kept, errbuf);
  getCfdMatches(loud, 0, molecule.data(), 1, 0, 0, &kept, errbuf);
  getCfdMatches(loud, 3, nullptr, 1, 0, 0, nullptr, errbuf);
  getCfdMatches(nullptr, 3, molecule.data(), 1, 0, 0, &kept, errbuf);
  double score, dist2, exclVol, rot[16];
  int nMatched, assign[4], mirror;
  // The indexes run from below zero to INT_MAX, and the second call drops its outputs by passing
  // null. The template must stay alive until these lookups are done, which is why its release
  // comes after them.
  for (int idx : {-1, 0, 1, 1000, INT_MAX}) {
    getAlignRotx3(loud, idx, &score, &dist2, &nMatched, rot, assign, &exclVol, &mirror);
    getAlignRotx(loud, idx, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  getAlignRotx3(nullptr, 0, &score, &dist2, &nMatched, rot, assign, &exclVol, &mirror);
  releasePharm(loud);
  for (int n : {0, -1, INT_MIN}) getPharm(n, templates[0].data(), 5, errbuf);
  getPharm(3, nullptr, 5, errbuf);
  getPharm(1, templates[1].data(), 5, nullptr);
  modPharmRads(nullptr, 2.0);
  releasePharm(nullptr);
}

// ---- alignment, superposition, rigid transforms
void sweepAlignment() {
  std::vector<AlignCenter> centers(5);
  for (int i = 0; i < 5; ++i) {
    AlignCenter& c = centers[i];
    c = AlignCenter{};
    // For i = 0 to 4 this gives 1, 206, 6, 206, 6, mixing ordinary atomic numbers with one beyond
    // the periodic table.
    c.ian = i == 0 ? 1 : 6 + 200 * (i % 2);
    c.type = i < 2 ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
      // Centers 0 to 2 sit at 1.5 on the x, y and z axis in turn, with -1.5 on the same axis in
      // the second set. Centers 3 and 4 match no axis, so both lie at the origin in xyz1 and at
      // (0.25, 0.25, 0.25) in xyz2, which adds coincident points.
      c.xyz1[k] = i == k ? 1.5 : 0.0;
      c.xyz2[k] = i == k ? -1.5 : 0.25;
    }
  }
  double score = 0, score2 = 0, rot[16];
  int matched = 0;
  for (double hostile : kHostileReals) {
    // A fresh copy for each value keeps the damage from piling up and leaves centers intact for
    // the calls after the loop. The value goes into three different centers, so a coordinate, a
    // radius and a weight are affected at once.
    std::vector<AlignCenter> bad = centers;
    bad[1].xyz2[0] = hostile;
    bad[2].rad = hostile;
    bad[3].weight = hostile;
    for (int mode : {-6, -3, 0, 1, 2, 3, 4, 5, 7})
      for (int verbose : {0, 6}) alignCoords4(5, bad.data(), 0, mode, &score, &score2, rot, &matched, verbose);
    alignCoords3(5, bad.data(), 0, 3, &score, nullptr, rot, nullptr);
  }
  for (int n : {0, -1}) alignCoords4(n, centers.data(), 0, 3, &score, &score2, rot, &matched, 6);
  alignCoords4(5, nullptr, 0, 3, &score, &score2, rot, &matched, 6);
  alignCoords4(5, centers.data(), 0, 3, &score, &score2, nullptr, &matched, 6);

  std::vector<double> a(15), b(15), rad(5, 1.0), w(5, 1.0), work1(15), work2(15);
  std::vector<int> type = {1, 1, 0, 0, 0};
  std::vector<char> flags(5);
  // The values repeat with period five as 0, 1, 2, 0.5, 1.5, so the first points are (0, 1, 2) and
  // (0.5, 1.5, 0). Both sets are identical, which means the identity already superposes them
  // exactly.
  for (int q = 0; q < 15; ++q) a[q] = b[q] = (q * 7 % 5) * 0.5;
  for (int nMust : {-1, 0, 2, 6})
    for (int lastMust : {-1, 1, 5})
      alignCoordsA(5, 5, 1, a.data(), b.data(), rad.data(), type.data(), nMust, lastMust, w.data(), 0.2, work1.data(),
                   work2.data(), flags.data(), &score, &score2, rot, &matched, 6);
  // The NaN stays in the vector, and the problem built further down takes rad.data(), so the
  // doSuperR calls see it too until problem.radii is cleared.
  rad[2] = kNaN;
  alignCoordsA(5, 3, 1, a.data(), b.data(), rad.data(), type.data(), 0, 0, nullptr, 1.0, work1.data(), work2.data(),
               flags.data(), &score, nullptr, rot, nullptr, 6);

  std::vector<unsigned char> cls(5);
  SuperRProblem problem{5, 0, a.data(), b.data(), cls.data(), type.data(), 2, 0, rad.data(), w.data()};
  SuperRResult result{};
  for (int verbose : {-1, 0, 2}) {
    doSuperR(&problem, &result, verbose);
    // Only the first pass, with verbose -1, has the flags array; the passes with 0 and 2 run
    // without it, as do the later calls that receive the problem.
    problem.flags = nullptr;
  }
  doSuperR(nullptr, &result, 2);
  doSuperR(&problem, nullptr, 2);
  problem.radii = nullptr;
  doSuperR(&problem, &result, 2);

  double frame[6];
  for (int idx : {-1, 0, 7}) orientMol(a.data(), 5, idx, 1, 2, frame);
  orientMol(nullptr, 5, 0, 1, 2, frame);
  orientMol(a.data(), 0, 0, 1, 2, frame);
  TransMatrix t{};
  for (int e = 0; e < 12; ++e) t.m[e] = e == 5 ? kNaN : 1.0;
  double point[3] = {kInf, 0.0, 1.0};
  // The same array is passed for both point arguments, so the transform runs in place, here with a
  // NaN matrix element and an infinite coordinate.
  Trans4x3(&t, point, point);
  Trans4x3(nullptr, point, point);
  Trans4x3(&t, nullptr, point);
}

// ---- symmetry
// A prism of two 13-rings: D13h, whose 52 operations do not fit the 48 places, so the drivers fall
// back with their message.
corvin::test::Molecule prism13() {
  corvin::test::Molecule m;
  const double pi = 3.14159265358979323846;
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < 13; ++i) {
      // Both rings use the same angles, so the atoms lie directly above one another at z = 0.7 and
      // z = -0.7. This eclipsed arrangement gives the horizontal mirror plane; with n = 13 the
      // group has 4n = 52 operations.
      m.xyz.insert(m.xyz.end(), {std::cos(2 * pi * i / 13), std::sin(2 * pi * i / 13), ring == 0 ? 0.7 : -0.7});
      m.types.push_back(6);
    }
  return m;
}

void sweepSymmetryDrivers() {
  std::vector<corvin::test::Molecule> molecules = corvin::test::allMolecules();
  molecules.push_back(prism13());
  corvin::test::Molecule hostile = corvin::test::water();
  hostile.xyz[1] = kNaN;
  hostile.xyz[4] = kInf;
  molecules.push_back(hostile);
  corvin::test::Molecule coincident = corvin::test::ammonia();
  for (double& v : coincident.xyz) v = 0.0;
  molecules.push_back(coincident);
  corvin::test::Molecule huge = corvin::test::methane();
  // The coordinates themselves stay finite, but squared distances between the atoms overflow to
  // infinity.
  for (double& v : huge.xyz) v *= kHuge;
  molecules.push_back(huge);

  for (const auto& m : molecules) {
    const int natoms = m.atoms();
    const auto size = static_cast<std::size_t>(natoms);
    // The buffers follow the 48-operation limit: nine matrix elements for each operation, and 48
    // permutation entries for each atom. They are shared by the driver calls for one molecule, so
    // later calls start with whatever earlier ones left in them.
    std::vector<double> work(3 * size), xyzA(3 * size), symops(9 * 48), R(9);
    std::vector<int> atmperm(48 * size);
    char grp[4] = "   ", grpA[4] = "   ";
    int norder = 0, nops = 0, nuniq = 0, ndof = 0, nopsA = 0, nuniqA = 0, ndofA = 0, status = 0;
    double rms = 0, dev = 0;
    const int one = 1, zero = 0;
    for (double tol : {1e-4, 0.3, 0.0, -1.0, kNaN}) {
      // The trailing 3 is the length of grp, passed by value after the other arguments in the
      // Fortran manner, since such strings carry no terminator that the callee can rely on.
      symtry_(&natoms, m.types.data(), m.coords(), grp, &norder, work.data(), R.data(), &nops, atmperm.data(),
              symops.data(), &tol, &one, &zero, 3);
      symtryq_(&natoms, m.types.data(), m.coords(), grp, &norder, work.data(), R.data(), &nops, atmperm.data(),
               symops.data(), &tol, &one, &zero, &status, 3);
      double t = tol;
      symaxs_(&natoms, m.types.data(), m.coords(), work.data(), R.data(), grp, &norder, &t, &one, &one, 3);
    }
    symsearch_(natoms, m.types.data(), m.coords(), grp, &nops, &nuniq, &ndof, xyzA.data(), grpA, &nopsA, &nuniqA,
               &ndofA, &rms, &dev);
    symsearch_(natoms, nullptr, m.coords(), grp, &nops, &nuniq, &ndof, xyzA.data(), grpA, &nopsA, &nuniqA, &ndofA,
               &rms, &dev);
  }
  const corvin::test::Molecule w = corvin::test::water();
  char grp[4] = "   ", grpA[4] = "   ";
  int nops = 0, nuniq = 0, ndof = 0, nopsA = 0, nuniqA = 0, ndofA = 0;
  double xyzA[9], rms = 0, dev = 0;
  for (int natoms : {0, 1, -1})
    symsearch_(natoms, w.types.data(), w.coords(), grp, &nops, &nuniq, &ndof, xyzA, grpA, &nopsA, &nuniqA, &ndofA,
               &rms, &dev);
}

void sweepSymmetryTables() {
  const int natoms = 3;
  std::vector<double> xyz = {0, 0, 0.1, 0, 0.75, -0.46, 0, -0.75, -0.46};
  const int types[3] = {8, 1, 1};
  std::vector<int> atmperm(48 * 3), iuniq = {1, 2, 3}, iwork(9);
  std::vector<double> symops(9 * 48, 0.0), grad(9, 0.5);
  for (int k = 0; k < 48; ++k)
    for (int i = 0; i < 3; ++i) atmperm[k + 48 * i] = k % 3 == 0 ? i + 1 : (k % 3 == 1 ? 0 : 7);
  for (int nops : {0, 1, 2, 48, 49, -1, INT_MAX}) {
    for (const char* grp : {"C1 ", "CNV", "XYZ", "DIH", "CIV", "KH "}) {
      for (int n : {0, 2, INT_MAX, INT_MIN}) {
        int ndof = 0, nuniq = 0, ierr = 0;
        mmnumdof_(&natoms, &nops, grp, &n, &ndof, &nuniq, iuniq.data(), atmperm.data(), iwork.data(), &ierr, 3);
        int lok = 0, nirr = 0, nrow = 0, icplx = 0, ichartab[12 * 48];
        char labels[3 * 12];
        double chartab[24 * 48];
        chtabl_(grp, &n, &lok, &nirr, &nrow, &icplx, labels, chartab, 3, 3);
        fillchar_(grp, &n, &nops, &lok, &nirr, labels, ichartab, 3, 3);
        char name[4];
        // grp points to a literal, so the name is copied into a writable array, terminator
        // included. prettygroupf_ then works on what prettygroup_ left there.
        std::memcpy(name, grp, 4);
        prettygroup_(name, n);
        prettygroupf_(name, &n, 5);
      }
    }
    for (int count : {0, 1, 3, 4, -1}) {
      const double tol = 0.01;
      // The list is set again on each pass, since the calls work on shared arrays. With three
      // atoms, 9 and -2 are invalid. From the second nops value on, mmnumdof_ above also starts
      // with what this loop left in iuniq.
      iuniq = {1, 9, -2};
      tidysym_(&natoms, &count, iuniq.data(), &nops, atmperm.data(), symops.data(), iwork.data(), xyz.data(), &tol);
      forcesym_(&natoms, &count, iuniq.data(), &nops, atmperm.data(), symops.data(), xyz.data());
      symgrad_(&natoms, &count, iuniq.data(), &nops, atmperm.data(), symops.data(), iwork.data(), grad.data());
      int nopsout = 0, permout[48 * 3];
      double opsout[9 * 48];
      unqops_(&count, &nops, &natoms, atmperm.data(), symops.data(), &nopsout, permout, opsout);
    }
  }
  double M[9] = {kNaN, 0, 0, 0, 1, 0, 0, 0, -1}, R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int nop : {-1, 0, 19, 20, 47, 48, INT_MAX}) {
    int k = nop;
    chkatm_(&k, M, &natoms, types, xyz.data(), atmperm.data(), symops.data());
    // The count is passed by pointer, so it is set back here and tetra_ starts from the same value
    // whatever chkatm_ stored in k.
    k = nop;
    const double tol = 0.01;
    tetra_(&natoms, types, xyz.data(), R, &k, atmperm.data(), symops.data(), &tol);
  }
  double cm[3], axis[3] = {kNaN, 0, 0}, angle = kInf, scale = 0, r[9] = {0, 0, 0, 1, 2, 3, 4, 5, 6};
  for (int n : {0, -1, 3}) center_(&n, types, xyz.data(), cm);
  grotmat_(R, &angle, axis);
  rm2vec_(r, axis, &angle, &scale);
  // R now holds whatever grotmat_ left after being given an infinite angle and a NaN axis, while
  // the call before uses a singular matrix whose first three elements are zero.
  rm2vec_(R, axis, &angle, &scale);

  // Orbital labels with shells that do not fit the atoms or the function count.
  const int nbf = 4, nshell = 3;
  const shellrec shells[3] = {{1, 0, 0, 1, 0}, {0, 0, 0, 9, 0}, {2, 0, 0, -1, 1}};
  std::vector<double> cmo(16, kNaN);
  std::vector<int> ifirst(3), ichr(48 * 4);
  char labels[12];
  for (int nops : {0, 1, 2, 49}) {
    for (const char* grp : {"C1 ", "CNV", "XYZ"}) {
      const int order = 2;
      getsyml_(&natoms, &nbf, &nshell, shells, &nops, grp, &order, atmperm.data(), symops.data(), ifirst.data(),
               ichr.data(), cmo.data(), labels, 3, 12);
    }
  }
}

// Symmetry-adapted functions refused for bad counts, tables and shells (each prints its error
// through the channel).
void sweepAdaptedFunctions() {
  // The shells hold 1, 3, 1 and 6 functions and start at 1, 2, 5 and 6, which makes 11 in total.
  // Of the nbf values below, 11 therefore agrees with the shells, and 0 and 12 do not.
  std::vector<int> shlperm(48 * 4, 1), ishfirst = {1, 2, 5, 6}, ishkind = {1, 3, 1, 6};
  std::vector<double> ptrans(9 * 48, 0.0), dtrans(36 * 48, 0.0), chartab(24 * 48, 1.0), coef(12 * 12);
  std::vector<int> symcnt(24), symdim(24);
  char labels[36], symlab[72];
  std::memset(labels, 'A', sizeof labels);
  for (int k = 0; k < 48; ++k)
    for (int d = 0; d < 3; ++d) ptrans[9 * k + 4 * d] = 1.0;
  for (int nops : {0, 1, 2, 49})
    for (int nirr : {0, 1, 13})
      for (int nbf : {0, 11, 12}) {
        const int ispher = 0, nshell = 4, lmax = 2, nrow = nirr, icplx = 0;
        int nsym = 0;
        symorb_(&ispher, &nshell, &nbf, &lmax, &nops, shlperm.data(), ptrans.data(), dtrans.data(), ishfirst.data(),
                ishkind.data(), chartab.data(), &nirr, &nrow, &icplx, labels, &nsym, symcnt.data(), symdim.data(),
                symlab, coef.data(), 3, 3);
      }
}

// ---- thermochemistry
void sweepThermo() {
  const double freq[3] = {1595.0, kNaN, -200.0}, mom[3] = {0.6, 1.2, 1.8};
  double S, H, G, Cv;
  int nLow;
  ThermoRow table[7];
  for (const char* pg : {static_cast<const char*>(nullptr), "", "C2v", "Dih", "X9999999999999", "CIV"}) {
    for (int nfreq : {-1, 0, 3}) {
      for (double hostile : kHostileReals) {
        // The first call varies the argument that the other two hold at 298.15. The second keeps
        // that one fixed and varies the surrounding numbers, and the third passes null for the
        // input arrays and the outputs.
        thermoc(pg, 0, nfreq, freq, mom, 18.0, 10.0, 0.0, 0.0, 0.0, hostile, 1.0, 1.0, &S, &H, &G, &Cv, &nLow, table);
        thermoc(pg, INT_MIN, nfreq, freq, mom, hostile, hostile, hostile, hostile, hostile, 298.15, hostile, hostile,
                &S, &H, &G, &Cv, &nLow, table);
        thermoc(pg, 2, nfreq, nullptr, nullptr, 18.0, 10.0, 0.0, 0.0, 0.0, 298.15, 1.0, 1.0, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
}

// Runs the sweep in a child with standard output and standard error sent to `path`. Returns the
// child's exit status: 0 when the callback received reports, 3 when it received none.
int runSweepInChild(const char* path) {
  // Text still buffered here would be copied into the child by fork and written to the file by the
  // child's own flush, which would look like output from the library.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The file must already exist, since O_CREAT is not given. Both descriptors are duplicates of
    // one open file and share its offset, so text from the two streams is appended in turn and
    // does not overwrite itself.
    const int fd = open(path, O_WRONLY | O_TRUNC);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(4);
    SetAlignOutputCB(&countPiece);
    sweepVocabulary();
    sweepTemplates();
    sweepAlignment();
    sweepSymmetryDrivers();
    sweepSymmetryTables();
    sweepAdaptedFunctions();
    sweepThermo();
    // Standard output to a file is normally fully buffered and _exit does not flush it. Without
    // this step, stray text would be lost and the file would look empty.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(pieces > 0 ? 0 : 3);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal is reported as 128 plus the signal number, for example 139 for
  // signal 11, so a crash in the sweep also fails the test. Status 4 means that the redirection
  // failed, and -1 that fork or waitpid did.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(SilentOutput, NothingReachesStdoutOrStderrWhenTheCallbackIsReplaced) {
  // mkstemp writes the final name over the X characters, so this has to be a writable array. The
  // descriptor is closed at once because the child opens the file again by its path.
  char path[] = "/tmp/corvin-silent-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const int status = runSweepInChild(path);

  std::string written;
  if (FILE* f = std::fopen(path, "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) written.append(buffer, got);
    std::fclose(f);
  }
  std::remove(path);
  EXPECT_EQ(status, 0) << "the sweep did not finish, or the callback received no report";
  EXPECT_EQ(written.size(), 0u) << "written outside the channel:\n" << written.substr(0, 4000);
}

}  // namespace
