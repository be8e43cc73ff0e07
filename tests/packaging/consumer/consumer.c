/* A plain C host that calls one export of each family through the installed headers and library. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <corvin/corvin.h>

static int pieces = 0;

static int countPiece(const char* text) {
  (void)text;
  ++pieces;
  return 0;
}

int main(void) {
  int failures = 0;

  /* Output channel: a host callback is installed, and it receives the reports. */
  SetAlignOutputCB(countPiece);
  if (!isSetAlignOutputSet()) { puts("callback not installed"); ++failures; }

  /* Symmetry: the display form of the C3v code. */
  char name[4] = "CNV";
  prettygroup_(name, 3);
  if (strcmp(name, "C3v") != 0) { printf("prettygroup_ gave %s\n", name); ++failures; }

  /* Pharmacophore vocabulary: chlorine is element 17; a template with one centre, printed. */
  if (getCFDcode("Cl") != 17) { puts("getCFDcode(Cl) is not 17"); ++failures; }
  CfdCenter row = {getCFDcode("HBA_center"), 0, 0.0, 0.0, 0.0, 1.0, 1.0, 1, 0};
  char errbuf[256];
  Pharm* pharm = getPharm(1, &row, 1, errbuf);
  if (pharm == NULL) { printf("getPharm failed: %s\n", errbuf); ++failures; }
  if (releasePharm(pharm) != 0) { puts("releasePharm failed"); ++failures; }
  if (pieces == 0) { puts("the callback received nothing"); ++failures; }

  /* Thermochemistry: argon at 298.15 K and 1 atm, translation only (Sackur-Tetrode: 36.98 cal/(mol K)). */
  double S = 0.0;
  if (thermoc("C1", 1, 0, NULL, NULL, 39.948, 0.0, 0.0, 0.0, 0.0, 298.15, 1.0, 1.0, &S, NULL, NULL, NULL, NULL,
              NULL) != 0 ||
      fabs(S - 36.98) > 0.02) {
    printf("thermoc gave S = %.3f for argon\n", S);
    ++failures;
  }

  SetAlignOutputCB(NULL);
  if (failures == 0) puts("consumer: every call answered as expected");
  return failures == 0 ? 0 : 1;
}
