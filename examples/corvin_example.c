/* A small host of the Corvin library, in plain C.

   corvin_example [molecule.xyz [frequency ...]]

   Reads a molecule in XYZ format, finds its exact and its nearest higher point group, computes the
   ideal-gas thermochemistry at 298.15 K and 1 atm from the moments of inertia and the vibrational
   frequencies (cm-1), and matches a bundled pharmacophore template against a bundled molecule's
   centres. Without arguments it runs on the bundled methane and its measured fundamentals; a molecule
   given without frequencies skips the thermochemistry (a polyatomic molecule needs its modes). */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <corvin/corvin.h>

#ifndef CORVIN_EXAMPLE_DATA
#define CORVIN_EXAMPLE_DATA "examples/data"
#endif

enum { kMaxAtoms = 1000, kMaxFreqs = 3 * kMaxAtoms, kMaxRows = 200, kMaxLine = 512 };

/* ---- Output channel: the library's text arrives in pieces; whole lines are printed with a margin. */

static char pending[4096];
static size_t pendingLength = 0;

static void flushPending(void) {
  if (pendingLength == 0) return;
  printf("    | %.*s\n", (int)pendingLength, pending);
  pendingLength = 0;
}

static int printLibraryText(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\n') {
      flushPending();
    } else if (pendingLength < sizeof pending) {
      pending[pendingLength++] = *text;
    }
  }
  return 0;
}

/* ---- Elements: standard atomic weights (amu) by atomic number, as the library numbers the elements
   (1 to 112); for elements without a stable isotope the mass number of the longest-lived one. */

enum { kMaxElement = 112 };

static const double kAtomicWeight[kMaxElement + 1] = {
    0.0,     1.008,   4.0026,  6.94,    9.0122,  10.81,   12.011,  14.007,  15.999,  18.998,  20.180,
    22.990,  24.305,  26.982,  28.085,  30.974,  32.06,   35.45,   39.948,  39.098,  40.078,  44.956,
    47.867,  50.942,  51.996,  54.938,  55.845,  58.933,  58.693,  63.546,  65.38,   69.723,  72.630,
    74.922,  78.971,  79.904,  83.798,  85.468,  87.62,   88.906,  91.224,  92.906,  95.95,   98.0,
    101.07,  102.91,  106.42,  107.87,  112.41,  114.82,  118.71,  121.76,  127.60,  126.90,  131.29,
    132.91,  137.33,  138.91,  140.12,  140.91,  144.24,  145.0,   150.36,  151.96,  157.25,  158.93,
    162.50,  164.93,  167.26,  168.93,  173.05,  174.97,  178.49,  180.95,  183.84,  186.21,  190.23,
    192.22,  195.08,  196.97,  200.59,  204.38,  207.2,   208.98,  209.0,   210.0,   222.0,   223.0,
    226.0,   227.0,   232.04,  231.04,  238.03,  237.0,   244.0,   243.0,   247.0,   247.0,   251.0,
    252.0,   257.0,   258.0,   259.0,   266.0,   267.0,   268.0,   269.0,   270.0,   269.0,   278.0,
    281.0,   282.0,   285.0,
};

/* The atomic number named by an element symbol in any case ("PT", "pt"), read by the library's
   getCFDcode, or by the number itself; 0 for anything else. */
static int atomicNumber(const char* token) {
  size_t digits = 0, letters = 0;
  while (token[digits] >= '0' && token[digits] <= '9') ++digits;
  while ((token[letters] >= 'A' && token[letters] <= 'Z') || (token[letters] >= 'a' && token[letters] <= 'z'))
    ++letters;
  const size_t length = strlen(token);
  int z = 0;
  if (digits == length && digits <= 3)
    z = atoi(token);
  else if (letters == length && letters <= 2)
    z = getCFDcode(token); /* an element symbol gives its atomic number */
  return z >= 1 && z <= kMaxElement ? z : 0;
}

/* ---- Molecule input. */

typedef struct Molecule {
  int natoms;
  int types[kMaxAtoms];     /* atomic numbers */
  double mass[kMaxAtoms];   /* amu */
  double xyz[3 * kMaxAtoms]; /* x, y, z per atom, angstrom */
} Molecule;

/* Reads an XYZ file: the atom count, a comment line, then one "symbol x y z" line per atom. A failure
   is reported with the file and the line it concerns. */
static int readXyz(const char* path, Molecule* mol) {
  FILE* f = fopen(path, "r");
  if (f == NULL) {
    fprintf(stderr, "%s: cannot open\n", path);
    return 0;
  }
  char line[kMaxLine];
  int ok = 0;
  long count = 0;
  char rest[2];
  if (fgets(line, sizeof line, f) == NULL || sscanf(line, "%ld %1s", &count, rest) != 1 || count < 1) {
    fprintf(stderr, "%s:1: bad atom count: a positive number expected\n", path);
  } else if (count > kMaxAtoms) {
    fprintf(stderr, "%s:1: too many atoms: %ld, this example reads at most %d\n", path, count, kMaxAtoms);
  } else if (fgets(line, sizeof line, f) == NULL) {
    fprintf(stderr, "%s:2: missing comment line\n", path);
  } else {
    mol->natoms = (int)count;
    ok = 1;
  }
  for (int i = 0; ok && i < mol->natoms; ++i) {
    const int number = i + 3;
    char symbol[16];
    double* x = &mol->xyz[3 * i];
    if (fgets(line, sizeof line, f) == NULL) {
      fprintf(stderr, "%s:%d: missing line: atom %d of %d\n", path, number, i + 1, mol->natoms);
      ok = 0;
    } else if (sscanf(line, "%15s %lf %lf %lf", symbol, &x[0], &x[1], &x[2]) != 4) {
      fprintf(stderr, "%s:%d: bad line: \"symbol x y z\" expected\n", path, number);
      ok = 0;
    } else if ((mol->types[i] = atomicNumber(symbol)) == 0) {
      fprintf(stderr, "%s:%d: unknown element %s\n", path, number, symbol);
      ok = 0;
    } else {
      mol->mass[i] = kAtomicWeight[mol->types[i]];
    }
  }
  fclose(f);
  return ok;
}

/* Reads whitespace-separated numbers, '#' starting a comment. */
static int readNumbers(const char* path, double* values, int capacity) {
  FILE* f = fopen(path, "r");
  if (f == NULL) return -1;
  int count = 0;
  char line[kMaxLine];
  while (fgets(line, sizeof line, f) != NULL) {
    char* hash = strchr(line, '#');
    if (hash != NULL) *hash = '\0';
    for (char* tok = strtok(line, " \t\r\n"); tok != NULL && count < capacity; tok = strtok(NULL, " \t\r\n"))
      values[count++] = atof(tok);
  }
  fclose(f);
  return count;
}

/* ---- Moments of inertia: eigenvalues of the inertia tensor about the centre of mass, ascending. */

static void principalMoments(const Molecule* mol, double* totalMass, double moments[3]) {
  double m = 0.0, c[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < mol->natoms; ++i) {
    m += mol->mass[i];
    for (int k = 0; k < 3; ++k) c[k] += mol->mass[i] * mol->xyz[3 * i + k];
  }
  for (int k = 0; k < 3; ++k) c[k] /= m;
  double a[3][3] = {{0.0}};
  for (int i = 0; i < mol->natoms; ++i) {
    const double d[3] = {mol->xyz[3 * i] - c[0], mol->xyz[3 * i + 1] - c[1], mol->xyz[3 * i + 2] - c[2]};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) a[j][k] += mol->mass[i] * ((j == k ? r2 : 0.0) - d[j] * d[k]);
  }
  /* Eigenvalues of a symmetric 3 x 3 matrix in closed form (trigonometric solution of the cubic). */
  const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
  double e[3];
  if (p1 <= 1e-30 * (q * q + 1e-300)) {
    for (int k = 0; k < 3; ++k) e[k] = a[k][k];
  } else {
    const double p2 = (a[0][0] - q) * (a[0][0] - q) + (a[1][1] - q) * (a[1][1] - q) +
                      (a[2][2] - q) * (a[2][2] - q) + 2.0 * p1;
    const double p = sqrt(p2 / 6.0);
    double b[3][3];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) b[j][k] = (a[j][k] - (j == k ? q : 0.0)) / p;
    double r = (b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0])) /
               2.0;
    r = r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r);
    const double third = 2.0943951023931957; /* 2 pi / 3 */
    const double phi = acos(r) / 3.0;
    e[0] = q + 2.0 * p * cos(phi);
    e[2] = q + 2.0 * p * cos(phi + third);
    e[1] = 3.0 * q - e[0] - e[2];
  }
  for (int j = 0; j < 3; ++j) /* ascending order */
    for (int k = j + 1; k < 3; ++k)
      if (e[k] < e[j]) {
        const double t = e[j];
        e[j] = e[k];
        e[k] = t;
      }
  for (int k = 0; k < 3; ++k) moments[k] = e[k] < 0.0 ? 0.0 : e[k];
  *totalMass = m;
}

/* ---- Symmetry. */

typedef struct Symmetry {
  char name[4]; /* display name of the group thermochemistry uses, e.g. "Td" */
  char code[4]; /* its code with the principal order, e.g. "TD " and 3 */
  int order;
} Symmetry;

/* Finds the exact and the higher group; returns the one thermochemistry should use: the higher group
   when the symmetrised coordinates lie within 0.01 angstrom rms of the exact ones, else the exact one. */
static Symmetry findSymmetry(const Molecule* mol, double* symmetrised) {
  char grp[4], grpA[4];
  int nops, nuniq, ndof, nopsA, nuniqA, ndofA;
  double rms = 0.0, dev = 0.0;
  const int higher = symsearch_(mol->natoms, mol->types, mol->xyz, grp, &nops, &nuniq, &ndof, symmetrised, grpA,
                                &nopsA, &nuniqA, &ndofA, &rms, &dev);
  flushPending();
  printf("  exact group   %-3s  operations %2d, unique atoms %d, internal degrees of freedom %d\n", grp, nops,
         nuniq, ndof);
  if (higher)
    printf("  higher group  %-3s  operations %2d, unique atoms %d, internal degrees of freedom %d"
           " (rms shift %.4f A, total %.4f A)\n",
           grpA, nopsA, nuniqA, ndofA, rms, dev);
  else
    puts("  no higher group within the tolerance ladder");

  /* symsearch_ names the groups without their principal order; the search in the reference style
     gives code and order for the coordinates thermochemistry will use. */
  const int useHigher = higher && rms < 0.01;
  const double* coords = useHigher ? symmetrised : mol->xyz;
  double* work = malloc(sizeof(double) * 3 * (size_t)mol->natoms);
  double R[9], tol = 1e-4;
  const int use1 = 1, use2 = 0;
  Symmetry s;
  memcpy(s.name, useHigher ? grpA : grp, 4);
  for (int k = 2; k > 0 && s.name[k] == ' '; --k) s.name[k] = '\0'; /* "Td " -> "Td" */
  memcpy(s.code, "C1 ", 4);
  s.order = 1;
  if (work != NULL) {
    symaxs_(&mol->natoms, mol->types, coords, work, R, s.code, &s.order, &tol, &use1, &use2, 3);
    s.code[3] = '\0';
  }
  free(work);
  return s;
}

/* ---- Thermochemistry. */

static void thermochemistry(const Molecule* mol, const Symmetry* sym, int nfreq, const double* freq) {
  double mass, mom[3];
  principalMoments(mol, &mass, mom);
  printf("  mass %.3f amu, principal moments %.4f %.4f %.4f amu A^2, group %s (code \"%s\", order %d)\n", mass,
         mom[0], mom[1], mom[2], sym->name, sym->code, sym->order);
  const int linear = strncmp(sym->code, "CIV", 3) == 0 || strncmp(sym->code, "DIH", 3) == 0;
  const int expected = mol->natoms == 1 ? 0 : 3 * mol->natoms - (linear ? 5 : 6);
  if (nfreq != expected) printf("  note: %d frequencies for %d vibrational modes\n", nfreq, expected);

  ThermoRow* table = malloc(sizeof(ThermoRow) * (size_t)(nfreq + 4));
  double S, H, G, Cv;
  int nLow;
  const double T = 298.15, P = 1.0;
  if (table == NULL || thermoc(sym->code, sym->order, nfreq, freq, mom, mass, 0.0, 0.0, 0.0, 0.0, T, P, 1.0, &S, &H,
                               &G, &Cv, &nLow, table) != 0) {
    puts("  thermoc: these inputs do not define the thermochemistry");
    free(table);
    return;
  }
  printf("  at %.2f K and %.0f atm:\n", T, P);
  printf("    %-12s %12s %12s %14s %14s\n", "", "ZPE, RT kcal", "E kcal/mol", "S cal/(mol K)", "Cv cal/(mol K)");
  const char* names[4] = {"translation", "rotation", "vibration", "total"};
  const int rows[4] = {0, 1, nfreq + 2, nfreq + 3};
  for (int k = 0; k < 4; ++k) {
    const ThermoRow* r = &table[rows[k]];
    printf("    %-12s %12.4f %12.4f %14.4f %14.4f\n", names[k], r->zpe, r->energy, r->entropy, r->heatCapacity);
  }
  printf("  S = %.3f cal/(mol K), Cv = %.3f cal/(mol K), H = %.4f kcal/mol, G = %.4f kcal/mol", S, Cv, H, G);
  printf(" (%d low modes)\n", nLow);
  free(table);
}

/* ---- Pharmacophore matching. */

/* Reads centre rows "code group x y z [radius weight priority]", the code a CFD name such as
   "HBA_center" or "HBD_CENTER|POS"; '#' starts a comment. */
static int readCenters(const char* path, CfdCenter* rows, int capacity) {
  FILE* f = fopen(path, "r");
  if (f == NULL) {
    fprintf(stderr, "cannot open %s\n", path);
    return -1;
  }
  int n = 0;
  char line[kMaxLine];
  while (fgets(line, sizeof line, f) != NULL) {
    char* hash = strchr(line, '#');
    if (hash != NULL) *hash = '\0';
    char code[64];
    CfdCenter c = {0, 0, 0.0, 0.0, 0.0, 1.0, 1.0, 0, 0};
    const int got = sscanf(line, "%63s %d %lf %lf %lf %lf %lf %d", code, &c.group, &c.x, &c.y, &c.z, &c.radius,
                           &c.weight, &c.priority);
    if (got <= 0) continue;
    if (got < 5 || n == capacity) {
      fprintf(stderr, "%s: unreadable row: %s\n", path, line);
      fclose(f);
      return -1;
    }
    c.code = getCFDcode(code);
    rows[n++] = c;
  }
  fclose(f);
  return n;
}

/* The template's positions, as corvin/pharm.h documents their order: order[p] receives the template row
   at position p (the p of a match's assign entries); returns the number of positions. */
static int isMainCentre(const CfdCenter* c) {
  static const unsigned kSecondParts[6] = {0x80000002u, 0x80000040u, 0x80000042u,
                                           0x80000080u, 0x80020000u, 0x80020042u};
  const unsigned code = (unsigned)c->code;
  if (c->priority == 5 || code == 0u || code == 0x80000000u || code == 0xC0000000u) return 0;
  for (int k = 0; k < 6; ++k)
    if (code == kSecondParts[k]) return 0;
  return 1;
}

static int templatePositions(const CfdCenter* rows, int n, int* order) {
  int codes[kMaxRows], keys[kMaxRows], nSets = 0;
  /* Sets of equal code in the order the codes first appear; key 999 when all are MUST_FIT, else their count. */
  for (int r = 0; r < n; ++r) {
    if (!isMainCentre(&rows[r])) continue;
    int s = 0;
    while (s < nSets && codes[s] != rows[r].code) ++s;
    if (s == nSets) {
      int all = 0, must = 0;
      for (int q = r; q < n; ++q) {
        if (!isMainCentre(&rows[q]) || rows[q].code != rows[r].code) continue;
        ++all;
        if (rows[q].priority == 1) ++must;
      }
      codes[nSets] = rows[r].code;
      keys[nSets++] = must == all ? 999 : must;
    }
  }
  /* The exchange sort by descending key. */
  for (int i = 0; i + 1 < nSets; ++i)
    for (int j = i + 1; j < nSets; ++j)
      if (keys[j] > keys[i]) {
        const int code = codes[i], key = keys[i];
        codes[i] = codes[j];
        keys[i] = keys[j];
        codes[j] = code;
        keys[j] = key;
      }
  /* Each set in row order, then every later MUST_FIT centre exchanged into each place without one. */
  int p = 0;
  for (int s = 0; s < nSets; ++s) {
    const int first = p;
    for (int r = 0; r < n; ++r)
      if (isMainCentre(&rows[r]) && rows[r].code == codes[s]) order[p++] = r;
    for (int k = first; k < p - 1; ++k) {
      if (rows[order[k]].priority == 1) continue;
      for (int l = k + 1; l < p; ++l)
        if (rows[order[l]].priority == 1) {
          const int t = order[k];
          order[k] = order[l];
          order[l] = t;
        }
    }
  }
  return p;
}

static int pharmacophoreMatch(const char* templatePath, const char* moleculePath) {
  CfdCenter tmpl[kMaxRows], mol[kMaxRows];
  const int nt = readCenters(templatePath, tmpl, kMaxRows);
  const int nm = readCenters(moleculePath, mol, kMaxRows);
  if (nt < 0 || nm < 0) return 1;

  char errbuf[256];
  /* verbosity 1: the parsed template and the matching summary arrive through the output callback */
  Pharm* pharm = getPharm(nt, tmpl, 1, errbuf);
  if (pharm == NULL) {
    printf("  getPharm: %s\n", errbuf);
    return 1;
  }
  int nMatches = 0;
  const int mode = 0, checkCollisions = 0, mirror = 1;
  const int rc = getCfdMatches(pharm, nm, mol, mode, checkCollisions, mirror, &nMatches, errbuf);
  flushPending();
  if (rc != 0) {
    printf("  getCfdMatches: %d %s\n", rc, errbuf);
    releasePharm(pharm);
    return 1;
  }
  printf("  template of %d rows against %d molecule rows: %d kept matches\n", nt, nm, nMatches);
  int positionRow[kMaxRows];
  const int nPositions = templatePositions(tmpl, nt, positionRow);

  char name[180]; /* getCFDstring composes names of up to 179 characters */
  for (int i = 0; i < nMatches && i < 5; ++i) {
    double score, dist2, exclVol, rot[16];
    int nMatched, isMirror, assign[kMaxRows];
    if (getAlignRotx3(pharm, i, &score, &dist2, &nMatched, rot, assign, &exclVol, &isMirror) != 0) break;
    printf("  #%d score %.4f  fit %.4f  matched %d  excluded-volume clashes %g%s\n", i + 1, score, dist2,
           nMatched, exclVol, isMirror ? "  (mirror image)" : "");
    /* assign[p] is the molecule group at template position p, -1 for an empty; trailing entries are -1. */
    for (int p = 0; p < nPositions; ++p) {
      const CfdCenter* t = &tmpl[positionRow[p]];
      printf("      position %d  template row %d (%s)", p, positionRow[p], getCFDstring(t->code, name));
      if (assign[p] < 0) {
        printf("  empty\n");
        continue;
      }
      /* The group's first row, carried into the template frame by the match's transform (row-vector
         form, applied after negating x for a mirror-image match), and how far from its row it lands. */
      int r = 0;
      while (r < nm && mol[r].group != assign[p]) ++r;
      if (r == nm) {
        printf("  molecule group %d\n", assign[p]);
        continue;
      }
      const double x = isMirror ? -mol[r].x : mol[r].x;
      double moved[3];
      for (int c = 0; c < 3; ++c) moved[c] = x * rot[c] + mol[r].y * rot[4 + c] + mol[r].z * rot[8 + c] + rot[12 + c];
      const double d = hypot(hypot(moved[0] - t->x, moved[1] - t->y), moved[2] - t->z);
      printf("  <- molecule group %d (%s), %.2f A off\n", assign[p], getCFDstring(mol[r].code, name), d);
    }
  }
  releasePharm(pharm);
  return 0;
}

int main(int argc, char** argv) {
  const char* xyzPath = argc > 1 ? argv[1] : CORVIN_EXAMPLE_DATA "/methane.xyz";
  static Molecule mol;
  static double freq[kMaxFreqs];
  int nfreq = 0;
  if (argc > 2) {
    for (int i = 2; i < argc && nfreq < kMaxFreqs; ++i) freq[nfreq++] = atof(argv[i]);
  } else if (argc <= 1) {
    nfreq = readNumbers(CORVIN_EXAMPLE_DATA "/methane.freq", freq, kMaxFreqs);
  }

  SetAlignOutputCB(printLibraryText);
  if (!readXyz(xyzPath, &mol)) return 1;
  printf("%s: %d atoms\n", xyzPath, mol.natoms);

  puts("point group");
  double* symmetrised = malloc(sizeof(double) * 3 * (size_t)mol.natoms);
  if (symmetrised == NULL) return 1;
  const Symmetry sym = findSymmetry(&mol, symmetrised);
  free(symmetrised);

  puts("thermochemistry");
  if (nfreq < 0 || (nfreq == 0 && mol.natoms > 1))
    puts("  skipped: no vibrational frequencies given");
  else
    thermochemistry(&mol, &sym, nfreq, freq);

  puts("pharmacophore match");
  const int rc = pharmacophoreMatch(CORVIN_EXAMPLE_DATA "/template.cfd", CORVIN_EXAMPLE_DATA "/ligand.cfd");
  flushPending();
  return rc;
}
