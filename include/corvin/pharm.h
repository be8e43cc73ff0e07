/* Pharmacophore templates, matching, rigid alignment and superposition. */
#ifndef CORVIN_PHARM_H
#define CORVIN_PHARM_H

#include <stddef.h>

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* CFD codes name a centre's chemical function: 0 and 0x80000000 unused, 1..112 elements, 501..503
   group kinds (RingGroup, TerminalGroup, InternalGroup), bit 31 set an OR of function flags:
   HBA_center 0x80000001, HBA_lp 0x80000002, HBD_CENTER 0x80000010, HBD 0x80000020, HBD_EMPTY 0x80000040,
   DIRECTION 0x80000080, HPHOBE_general 0x80000100, HPHOBE_halogen 0x80000200, HPHOBE_aryl 0x80000400,
   HPHOBE_ring 0x80000800, RING_arom 0x80010000, RING_empty 0x80020000, POS 0x80040000, NEG 0x80080000,
   EMPTY 0xC0000000 (an excluded volume). Combined: HPHOBE (= HPHOBE_wildcard) 0x8000FF00, HB_center
   0x80000011, HB_empty 0x80000042, AROM_HPHOBE 0x80010800, anyHPHOBEorAROM 0x8001FF00, POS_HB_center
   0x80040011, POS_HB_acceptor 0x80040001. Second parts of a centre: 0x80000002, 0x80000040, 0x80000042,
   0x80000080, 0x80020000, 0x80020042. */

/* Name of a CFD code. With buffer (180 bytes at least) the name is written there and buffer
   returned; without, a pointer to constant text ("UNKNOWN_CFD" for codes without a table name). */
const char* getCFDstring(int code, char* buffer);

/* Code named by text: a table name (any case), an element symbol, names joined by "|", else the
   leading number (base as in C, clamped to the int range); 0 for NULL or no meaning. */
int getCFDcode(const char* text);

/* Name of a template priority. With buffer (12 bytes at least) it is written there and buffer
   returned; a priority without a name gives "????" without a buffer, its number with one. */
const char* getCFDpriorityString(int priority, char* buffer);

/* One centre row of a template or a molecule; arrays of rows have a stride of 56 bytes. Molecule
   rows use only code, group and the position. */
typedef struct CfdCenter {
  int code;      /* CFD code of the centre */
  int group;     /* group number, 0 or more; second parts carry the group of their owner */
  double x;      /* position in angstrom */
  double y;      /* position in angstrom */
  double z;      /* position in angstrom */
  double radius; /* radius of the centre, of the second part or of the excluded volume; finite and > 0 */
  double weight; /* weight of the centre; 0 or less counts as 1.0 for a main centre */
  int priority;  /* 0 and 3 MUST_EXIST, 1 MUST_FIT, 2 NEAR_FIT, 4 OK_TO_MISS, 5 ignore the row */
  int reserved;  /* padding, never read */
} CfdCenter;
CORVIN_STATIC_ASSERT(sizeof(CfdCenter) == 56, "CfdCenter is 56 bytes");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, group) == 4, "CfdCenter.group at byte 4");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, x) == 8, "CfdCenter.x at byte 8");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, y) == 16, "CfdCenter.y at byte 16");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, z) == 24, "CfdCenter.z at byte 24");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, radius) == 32, "CfdCenter.radius at byte 32");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, weight) == 40, "CfdCenter.weight at byte 40");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, priority) == 48, "CfdCenter.priority at byte 48");
CORVIN_STATIC_ASSERT(offsetof(CfdCenter, reserved) == 52, "CfdCenter.reserved at byte 52");

/* A pharmacophore template with the matcher's state and kept matches; opaque to the host. */
typedef struct Pharm Pharm;

/* Builds a template from n rows. Returns NULL with a one-line message in errbuf (256 bytes; emptied at
   the start, empty on success) for n <= 0, NULL rows, no main centre, a main centre with a negative
   group, a radius that is not finite and > 0 or a position that is not finite (row counted from 0), a
   second part without owner, more than 8 second parts on one centre or second parts of one centre with
   different priorities. verbosity 0 prints nothing, any other value the parsed template. */
Pharm* getPharm(int n, const CfdCenter* centers, int verbosity, char* errbuf);

/* Multiplies every centre and second-part radius by factor (excluded volumes and the distance windows
   keep the radii given to getPharm). A factor that is not finite and > 0, or NULL, changes nothing.
   Returns 0. */
int modPharmRads(Pharm* pharm, double factor);

/* Destroys a template with everything it owns, kept matches included. NULL is allowed. Returns 0, or 1
   when the destruction failed. */
int releasePharm(Pharm* pharm);

/* Matches a molecule's centre rows (code, group and position are read) against the template and keeps
   the best matches in it; *nMatches receives K, the number of kept matches to read (0 unless the
   matching ran to its end; nMatches may be NULL). mode 0-99 selects the matching mode (0 as 4, 1-4 own
   settings, others and negative ones keep 99 levels); mode + 100 only builds and checks the molecule
   setup. The setup is rebuilt when the mode changes or when any row's code or group differs from the
   rows it was built from (another molecule); the same rows with new positions (another conformer)
   reuse it, check-only calls included (such a call then matches). Group numbers are names only: any
   values from 0 up, memory grows with the rows. checkCollisions nonzero counts internal collisions,
   mirror nonzero fits the mirror image as well. Returns 0, or with a one-line message in errbuf (256
   bytes): 7 NULL template, no type set or a ninth second part of one group; 8 no rows (nRows <= 0 or
   NULL rows), a negative group of a main centre or a type set with too few candidates; 9 a group
   claimed by two main centres; 10 a failed alignment; 12 a setup missing or built for another row
   count (same mode); -1 no memory. */
int getCfdMatches(Pharm* pharm, int nRows, const CfdCenter* rows, int mode, int checkCollisions, int mirror,
                  int* nMatches, char* errbuf);

/* Reads kept match idx of the last matching: index 0 is the first match of the highest matched count, the
   indices run through that count's matches in the order kept, then down through the lower counts; the first
   K (the count getCfdMatches returned) are the matches of its keep window. Writes the score (0 to 1), the
   quadratic fit value, the matched count, the 16 doubles of the RotxMatrix carrying the molecule onto the
   template, the assignment (one int per template row given to getPharm: entry p below the number of
   template centres is the molecule group at template position p, -1 an empty; the later entries are -1),
   the excluded-volume value and the mirror flag (1: rot applies to the molecule with x negated). Every
   output may be NULL. Returns 0, or 1 with nothing written for a NULL pharm or an index without a match.

   Template positions, computed from the rows given to getPharm:
   1. The main centres are the rows that are not ignored (priority 5, code 0 or 0x80000000), not excluded
      volumes (0xC0000000) and not second parts (0x80000002, 0x80000040, 0x80000042, 0x80000080,
      0x80020000, 0x80020042); one position each.
   2. They form sets of equal code, listed in the order in which each code first appears in the rows.
   3. Each set has a key: 999 when all its centres have priority 1 (MUST_FIT), else the number of its
      priority-1 centres. For i = 0 .. S-2 and, inside, j = i+1 .. S-1: when the set now at place j has a
      greater key than the set now at place i, the two exchange places. (Descending keys; sets of equal
      keys need not keep the order of step 2.)
   4. Inside a set the centres start in row order. For k = 0 .. m-2: when the centre at k does not have
      priority 1, then for l = k+1 .. m-1 each centre now at l that has priority 1 exchanges places with
      the centre now at k (every one in turn, not only the first).
   5. Position p runs through the sets in the order of step 3 and through each set in the order of step 4.
   Example: rows (code, priority) A 2, B 1, C 2, A 1, C 1 give sets A (key 1), B (999), C (1); step 3
   gives B, A, C; positions: row 1 | rows 3, 0 | rows 4, 2. */
int getAlignRotx3(const Pharm* pharm, int idx, double* score, double* dist2, int* nMatched, double* rot,
                  int* assign, double* exclVol, int* mirror);

/* getAlignRotx3 without the excluded-volume value and the mirror flag. */
int getAlignRotx(const Pharm* pharm, int idx, double* score, double* dist2, int* nMatched, double* rot,
                 int* assign);

/* A 4 x 4 rigid transform in the row-vector form: a point [x y z 1] is multiplied from the left,
   x'(c) = x m[c] + y m[4 + c] + z m[8 + c] + m[12 + c]. It carries the moving set onto the reference. */
typedef struct RotxMatrix {
  double m[16]; /* element e is row e / 4, column e % 4; rotation in 0-2, 4-6, 8-10; translation in 12-14; 3, 7, 11 are 0 and 15 is 1 */
} RotxMatrix;
CORVIN_STATIC_ASSERT(sizeof(RotxMatrix) == 128, "RotxMatrix is 16 doubles");

/* A 3 x 4 transform applied by Trans4x3: out(r) = R(r,0) in(0) + R(r,1) in(1) + R(r,2) in(2) + t(r). */
typedef struct TransMatrix {
  double m[12]; /* row r at elements 4r .. 4r + 3: R(r,0) R(r,1) R(r,2) t(r) */
} TransMatrix;
CORVIN_STATIC_ASSERT(sizeof(TransMatrix) == 96, "TransMatrix is 12 doubles");

/* Frame of an anchor triplet (written by orientMol) and the superposition minimiser's result. */
typedef struct SuperRResult {
  double frameShift[3];  /* translation that moved the origin point to 0 (the negated origin point) */
  double frameAngles[3]; /* frame rotation angles psi, theta, phi about x, y and z, in radians */
  double angles[3];      /* the minimiser's three angles about x, y and z, in radians */
  double shift[3];       /* the minimiser's translation */
  double value;          /* objective value at the end of the minimisation */
  double gradNorm;       /* gradient norm at the end of the minimisation */
  double lastStep;       /* length of the last step */
} SuperRResult;
CORVIN_STATIC_ASSERT(sizeof(SuperRResult) == 120, "SuperRResult is 15 doubles");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, frameAngles) == 24, "SuperRResult.frameAngles at element 3");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, angles) == 48, "SuperRResult.angles at element 6");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, shift) == 72, "SuperRResult.shift at element 9");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, value) == 96, "SuperRResult.value at element 12");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, gradNorm) == 104, "SuperRResult.gradNorm at element 13");
CORVIN_STATIC_ASSERT(offsetof(SuperRResult, lastStep) == 112, "SuperRResult.lastStep at element 14");

/* One superposition problem: n moving centres to be laid onto n reference centres. In the LP64 build the
   record is 64 bytes: each int is followed by a 4-byte reserved field so that the pointers sit on 8 bytes. */
typedef struct SuperRProblem {
  int nPoints;                /* n, the number of centre pairs (0 or more) */
  int reserved0;              /* padding; not read */
  const double* fixedXyz;     /* n x 3 reference positions (x, y, z per centre) */
  const double* movingXyz;    /* n x 3 positions that the transform moves; never changed */
  unsigned char* flags;       /* n classes written at every evaluation: 0 matched, 1 near, 2 far; or NULL */
  const int* types;           /* n entries, 1 marks a centre that must be matched; or NULL */
  int objMode;                /* below 2 quadratic objective, 2 or more saturating */
  int reserved1;              /* padding; not read */
  const double* radii;        /* n radii, each positive */
  const double* weights;      /* n weights, or NULL for 1 each */
} SuperRProblem;
CORVIN_STATIC_ASSERT(sizeof(SuperRProblem) == 64, "SuperRProblem is 64 bytes in LP64");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, fixedXyz) == 8, "SuperRProblem.fixedXyz at 8");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, movingXyz) == 16, "SuperRProblem.movingXyz at 16");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, flags) == 24, "SuperRProblem.flags at 24");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, types) == 32, "SuperRProblem.types at 32");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, objMode) == 40, "SuperRProblem.objMode at 40");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, radii) == 48, "SuperRProblem.radii at 48");
CORVIN_STATIC_ASSERT(offsetof(SuperRProblem, weights) == 56, "SuperRProblem.weights at 56");

/* Applies t to the point in (3 doubles) and writes out (3 doubles); out may be in itself. NULL does nothing. */
void Trans4x3(const TransMatrix* t, const double* in, double* out);

/* Moves the n points xyz (x, y, z each) in place so that point origin is at 0, point axis on +x and point
   plane in the xy plane with y >= 0; writes the shift and angles psi, theta, phi to frame[0..5] (the first
   six elements of a SuperRResult). An index that would be read but lies outside 0..n-1, n < 1 or NULL xyz
   leaves the points alone and writes six zeros. */
void orientMol(double* xyz, int n, int origin, int axis, int plane, double* frame);

/* Finds the angles and translation that best lay problem's moving centres onto its references, starting
   from the identity pose, and writes them with the final value, gradient norm and last step length to
   result's elements 6-14 (elements 0-5 are only read, by the closing trace). verbose 0 prints nothing, any
   other value the start and iteration lines, above 0 also the closing block. Every radius must be positive.
   NULL problem or result, or NULL reference, moving or radius arrays with nPoints > 0, change nothing. */
void doSuperR(const SuperRProblem* problem, SuperRResult* result, int verbose);

/* One pair of corresponding centres for alignCoords3 and alignCoords4 (80 bytes). */
typedef struct AlignCenter {
  int ian;          /* atomic number (1-118 select a default radius), or a pseudo code of 200 or more */
  int type;         /* 1 = must match, any other value = ordinary */
  double xyz1[3];   /* position in the reference set */
  double xyz2[3];   /* position in the moving set */
  double rad;       /* radius in angstrom; 0 or less takes the default of ian (1.6 without one) */
  double weight;    /* weight; 0 or less takes the default: 0.5 for ian 1, 0 for a must-match pseudo code in fit mode 4, else 1 */
  char reserved[8]; /* not read */
} AlignCenter;
CORVIN_STATIC_ASSERT(sizeof(AlignCenter) == 80, "AlignCenter is 80 bytes");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, type) == 4, "AlignCenter.type at 4");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, xyz1) == 8, "AlignCenter.xyz1 at 8");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, xyz2) == 32, "AlignCenter.xyz2 at 32");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, rad) == 56, "AlignCenter.rad at 56");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, weight) == 64, "AlignCenter.weight at 64");
CORVIN_STATIC_ASSERT(offsetof(AlignCenter, reserved) == 72, "AlignCenter.reserved at 72");

/* The alignment calls superpose the moving set (xyz2) onto the reference set (xyz1) centre by centre and
   write score, score2 (may be NULL), the RotxMatrix rot (16 doubles) that carries the moving set onto the
   reference, and nMatched (may be NULL). Fit modes: 0 orientation only, 1 one quadratic fit, 2 one
   saturating fit, 3 a fit then the anchor-triplet search, 4 as 3 with must-match centres (type 1) required
   of the first fit, 5 as 3 with anchors among the leading must-match centres (above 5: searched as 3,
   judged as 5). Results: 0 success; -1 must-match rule not met or must-match distances incompatible
   (score 0, score2 -1, nMatched -1, rot the identity); 1 no scratch memory; 2 refused input (n <= 0, a NULL
   array, must-match counts or indices out of range, a radius that is not > 0 in alignCoordsA); 3 no memory
   for the search. With 1, 2 and 3 nothing is written, except nMatched = 0 from alignCoords3/4 after 1 and 3. */

/* Aligns n records; mode > 0 re-orients the reference set on each anchor triplet, |mode| is the fit mode; verbose traces through the output channel. */
int alignCoords4(int n, const AlignCenter* centers, int unused, int mode, double* score, double* score2, double* rot,
                 int* nMatched, int verbose);

/* alignCoords4 with verbose 1. */
int alignCoords3(int n, const AlignCenter* centers, int unused, int mode, double* score, double* score2, double* rot,
                 int* nMatched);

/* Aligns arrays (n x 3 positions, radii > 0, types, weights or NULL) with caller scratch work1, work2 (n x 3) and flags (n); xyz2 is left oriented on the best anchors, work2 holds it as given. */
int alignCoordsA(int n, int fitMode, int reorient, const double* xyz1, double* xyz2, const double* rad, const int* type,
                 int nMust, int lastMust, const double* weight, double weightNorm, double* work1, double* work2,
                 char* flags, double* score, double* score2, double* rot, int* nMatched, int verbose);

CORVIN_EXTERN_C_END

#endif
