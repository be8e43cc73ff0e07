/* Point-group symmetry: detection, operations, orientation, symmetrisation, character tables.
   Reference style: every argument by address; coordinates are 3 x N doubles, one column per atom;
   3 x 3 matrices are nine doubles in column order. */
#ifndef CORVIN_SYMMETRY_H
#define CORVIN_SYMMETRY_H

#include <stddef.h>

#include "corvin/abi.h"

CORVIN_EXTERN_C_BEGIN

/* Moves the unweighted centroid of the *n atoms in xyz to the origin and returns it in cm; types
   is not read. *n <= 0 changes no coordinate and sets cm to zero. */
void center_(const int* n, const int* types, double* xyz, double* cm);

/* Writes into r the matrix that turns column vectors by *angle radians about the unit axis. */
void grotmat_(double* r, const double* angle, const double* axis);

/* Decomposes r into a unit axis, an angle in (-pi, pi] and a scale such that r = scale * M^T, M the
   turn by angle about axis as grotmat_ builds it (r is an operation turning by angle under the
   x' = r^T x rule). A negative scale marks an improper matrix: the turn followed by the reflection
   through the plane perpendicular to the axis (-I gives axis 0, angle 0, scale -1). A scale of 0
   means no decomposition was found (a zero first row among them). r is not changed. */
void rm2vec_(const double* r, double* axis, double* angle, double* scale);

/* Formats the group code in name (three characters and a NUL, e.g. "CNV") in place into its display
   form for principal order n (C3v); returns the third character after formatting. */
int prettygroup_(char* name, int n);

/* The same in the reference style: name of hidden length name_len (0 or 3, else untouched), order *n. */
void prettygroupf_(char* name, const int* n, int name_len);

/* Point group of natoms atoms within *tol (reference style, arrays column-major): the group code in
   grp (3 characters, blank-padded, e.g. "CNV") with the principal order in *n, the molecule turned into
   the standard orientation in work (work = R (xyz - centroid), main axis along z, second axis along x),
   R column-major. Searches only when bit 0 of *use1 is set or *use2 is nonzero (else "C1 ", R the
   identity, work a copy of xyz). *tol is no distance: coordinates a and b of an atom and an image agree
   when |a - b| <= *tol (|a| + |b| + 1) / 2, each coordinate on its own; results are not monotonic in
   it. *tol comes back as the tolerance finally used, which can be larger. grp_len is not read. */
void symaxs_(const int* natoms, const int* types, const double* xyz, double* work, double* R, char* grp,
             int* n, double* tol, const int* use1, const int* use2, int grp_len);

/* ---- Orbits, degrees of freedom and symmetrisation. Arrays as returned by the symmetry search:
   atmperm int(48, natoms) with 1-based image atoms (0: no partner), symops double(3, 3, 48) with
   x' = M^T x, coordinates double(3, natoms). nops is at most 48. */

/* Splits the atoms into orbits: nuniq representatives in iuniq (lowest atom of each orbit first)
   and ndof symmetry-preserving internal degrees of freedom. iwork: natoms ints of scratch (no more).
   ierr: 0; 15 an atom the operations carry nowhere (e.g. nops 0); 16 a group code outside the
   table; 17 nops above 48 or an atmperm entry outside 0..natoms. ndof is unchanged on an error. */
void mmnumdof_(const int* natoms, const int* nops, const char* grp, const int* norder, int* ndof,
               int* nuniq, int* iuniq, const int* atmperm, int* iwork, int* ierr, int grp_len);

/* Cleans coordinates: |x| < tol/2 becomes 0; with fewer orbits than atoms, near-equal magnitudes
   become equal, each orbit's representative becomes the member with the most zero coordinates, and
   the orbit is regenerated from it. iwork: int(natoms) scratch. */
void tidysym_(const int* natoms, const int* nuniq, int* iuniq, const int* nops, const int* atmperm,
              const double* symops, int* iwork, double* xyz, const double* tol);

/* Regenerates the atoms of each orbit from its representative (the first operation reaching an atom
   decides its position). Atom numbers are checked against natoms when natoms > 0. */
void forcesym_(const int* natoms, const int* nuniq, const int* iuniq, const int* nops,
               const int* atmperm, const double* symops, double* xyz);

/* The same for a Cartesian gradient; nothing happens when every atom is its own orbit.
   iwork: int(natoms) scratch. */
void symgrad_(const int* natoms, const int* nuniq, const int* iuniq, const int* nops,
              const int* atmperm, const double* symops, int* iwork, double* grad);

/* Keeps the operations with distinct permutations (bit 0 of iflags: only the diagonal ones, the
   identity first) and writes them to nopsout, atmpermout and symopsout. nops above 48 gives
   nopsout 0. */
void unqops_(const int* iflags, const int* nops, const int* natoms, const int* atmperm,
             const double* symops, int* nopsout, int* atmpermout, double* symopsout);

/* ---- Character tables: one column per operation, in the order of the search's operation list for
   the same group code and order. */

/* Real character table of group code grp (3 chars) and order *norder, one column per operation of the
   search's list: *lok -1 usable, 0 otherwise (C3h, D3h, D2d, D3d are written with 0; an unknown group
   writes nothing else); *nirr irreps, *nrow rows (characters, then the (1,1) and (2,1) matrix rows of
   each E irrep), *icplx 1 for complex-conjugate E pairs, labels 3 x nirr upper-case chars, chartab
   nrow x order doubles. */
void chtabl_(const char* grp, const int* norder, int* lok, int* nirr, int* nrow, int* icplx, char* labels,
             double* chartab, int grp_len, int labels_len);

/* Rounded character table of grp and *norder into ichartab (12 x *nops ints, row r column k: irrep r
   under operation k) with *nirr mixed-case labels ("A1g", "E1'", "Sg+"): *lok -1 written, 0 with nothing
   written for a group without table or *nops outside 0..order of the group. */
void fillchar_(const char* grp, const int* norder, const int* nops, int* lok, int* nirr, char* labels,
               int* ichartab, int grp_len, int labels_len);

/* ---- Operation lists. An operation list holds at most 48 operations; operation 1 is the identity. */

/* Appends operation M (carries x to M^T x) at place *nop + 1 of symops and fills that column of atmperm:
   for each atom the first atom of equal type at its image under the current symmetry tolerance, 0 for
   none; *nop is incremented. A full list (*nop >= 48) or *nop < 0 is left unchanged, *nop included. */
void chkatm_(int* nop, const double* M, const int* natoms, const int* types, const double* xyz,
             int* atmperm, double* symops);

/* Appends the 23 operations of Td other than the identity for a Td molecule with a three-fold axis
   along z and the xz plane a mirror, after turning an atom on -z to +z and an atom of the xz plane below the
   xy plane to -x (xyz and the rows of R follow). Needs 29 free places: *nop < 0 or *nop > 19 changes
   nothing. */
void tetra_(const int* natoms, const int* types, double* xyz, double* R, int* nop, int* atmperm,
            double* symops, const double* tol);

/* ---- Orbital symmetry labels. */

/* One basis shell of getsyml_; arrays of shells have a stride of 20 bytes. */
typedef struct shellrec {
  int shellclass; /* 0 s, 1 p or sp, 2 d */
  int reserved1;  /* not read */
  int reserved2;  /* not read */
  int shellatom;  /* the atom carrying the shell, from 1 */
  int shellform;  /* 0: sp shell (s, px, py, pz) or six Cartesian d; 1: pure p or five spherical d */
} shellrec;
CORVIN_STATIC_ASSERT(sizeof(shellrec) == 20, "shellrec is 20 bytes");
CORVIN_STATIC_ASSERT(offsetof(shellrec, reserved1) == 4, "shellrec.reserved1 at byte 4");
CORVIN_STATIC_ASSERT(offsetof(shellrec, reserved2) == 8, "shellrec.reserved2 at byte 8");
CORVIN_STATIC_ASSERT(offsetof(shellrec, shellatom) == 12, "shellrec.shellatom at byte 12");
CORVIN_STATIC_ASSERT(offsetof(shellrec, shellform) == 16, "shellrec.shellform at byte 16");

/* Labels each of the *nbf orbitals (columns of cmo, nbf x nbf) with an irrep of group grp, *norder,
   given the *nops operations and permutation table of the group (in the search's order) and the
   *nshell shells (functions numbered in shell order). labels: 3 x nbf chars, " A " everywhere for
   "C1 ", "???" where no irrep matches; ifirst(natoms): first function of each atom with shells;
   ichr(nops, nbf): the rounded values last compared per orbital. A group without integer table, nops
   outside 1..order, an operation leaving an atom without partner, shells on atoms outside 1..natoms,
   more shell functions than nbf, split or mismatched shells of exchanged atoms: all labels "???" and
   ifirst, ichr untouched. An orbital with a non-finite coefficient or none of magnitude 0.1 stays
   "???" with its ichr column untouched. */
void getsyml_(const int* natoms, const int* nbf, const int* nshell, const shellrec* shells, const int* nops,
              const char* grp, const int* norder, const int* atmperm, const double* symops, int* ifirst,
              int* ichr, const double* cmo, char* labels, int grp_len, int labels_len);

/* ---- Symmetry drivers. */

/* The point group of natoms atoms within *tol: code and order in grp and *norder, the molecule in the
   standard orientation in work (or, when the orientation found is one of the group's operations or a
   trivial flip, the caller's molecule centred, with R the identity), orientation R, and the nops
   operations with their atmperm table. Groups whose operations cannot be built default to "S2N" or
   "CNV" with a two-line message; operations that leave an atom without a partner are removed and
   reported. The search runs when *use1 or *use2 is nonzero (else "C1 " with the identity alone); *tol
   as for symaxs_, not written. */
void symtry_(const int* natoms, const int* types, const double* xyz, char* grp, int* norder,
             double* work, double* R, int* nops, int* atmperm, double* symops, const double* tol,
             const int* use1, const int* use2, int grp_len);

/* symtry_ without messages and without the return to the caller's frame. *status is set to -1 on a
   default and then to the number of removed operations when there are any; otherwise untouched. */
void symtryq_(const int* natoms, const int* types, const double* xyz, char* grp, int* norder,
              double* work, double* R, int* nops, int* atmperm, double* symops, const double* tol,
              const int* use1, const int* use2, int* status, int grp_len);

/* The exact group of natoms atoms (display name in grp, 4 bytes, with nops, nuniq, ndof) and the nearest
   higher group found by widening the tolerance from 1e-4 by 1.05 per step up to 1.0 (grpA, nopsA,
   nuniqA, ndofA), with xyzA symmetrised to it in the caller's orientation (centroid at the origin) and
   its rms and total deviation from the exactly symmetrised coordinates. Returns 1 when a higher group
   was found, else 0 (also for natoms < 2, NULL arguments or scratch that cannot be had). */
int symsearch_(int natoms, const int* types, const double* xyz, char* grp, int* nops, int* nuniq,
               int* ndof, double* xyzA, char* grpA, int* nopsA, int* nuniqA, int* ndofA, double* rms,
               double* dev);

/* ---- Symmetry-adapted basis functions. */

/* Builds symmetry-adapted combinations of the *nbf (<= 600) basis functions from the real
   character table chartab (*nrow x *nops, *nirr <= 12 irreps, *icplx 1 for complex-pair E rows, labels
   3 x nirr chars) and the caller's basis: *nshell shells with first function ishfirst and kind ishkind
   (1 s, 3 p, 4 sp, 6 Cartesian d, 5 spherical d when *ispher is nonzero), shlperm int(48, nshell) the
   image shell of each shell per operation, ptrans double(3, 3, 48) and dtrans double(6, 6, 48) how each
   operation mixes a shell's p and d functions. Classes *lmax down to 0 are treated (negative: none).
   coef (nbf x nbf) receives the functions irrep by irrep in table order; *nsym entries of copy count
   symcnt, dimension symdim and label symlab (3 chars each) summarise them. Columns are normalised and,
   without Cartesian d shells, orthonormal; Cartesian d transforms are not orthogonal, so with them the
   columns are symmetry-adapted but not orthonormal, and a degenerate irrep is listed once per partner,
   with dimension 1. A projection, copy or partner that vanishes, a
   table that asks for more functions than a set has, or arguments outside the limits (nops 1..48,
   nirr 0..12, rows beyond nrow, shells outside 1..nbf or overlapping, image shells of another kind)
   print " ***ERROR*** No orthogonal set" with the class and pass and leave nsym, symcnt, symdim and
   symlab untouched. */
void symorb_(const int* ispher, const int* nshell, const int* nbf, const int* lmax, const int* nops,
             const int* shlperm, const double* ptrans, const double* dtrans, const int* ishfirst,
             const int* ishkind, const double* chartab, const int* nirr, const int* nrow, const int* icplx,
             const char* labels, int* nsym, int* symcnt, int* symdim, char* symlab, double* coef,
             int labels_len, int symlab_len);

CORVIN_EXTERN_C_END

#endif
