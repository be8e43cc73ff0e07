// Construction of a template record from the host's centre rows.
#pragma once

#include "corvin/pharm.h"
#include "pharm/pharm_record.h"

namespace corvin {

// Results of parsePharm; every failure leaves a one-line message in errbuf.
inline constexpr int kParseOk = 0;
inline constexpr int kParseNoMemory = 1;        // "memory error (1)": tally scratch, or n < 0
inline constexpr int kParseNoCenters = 2;       // n 0, NULL rows, or no main centre
inline constexpr int kParseInconsistent = 4;    // no set for a centre; mixed second-part priorities
inline constexpr int kParseNoPlace = 5;         // no free position; second part without owner; miscount
inline constexpr int kParseTooManyParts = 6;    // a ninth second part on one centre
inline constexpr int kParseBadGeometry = 7;     // radius not finite and > 0, or position not finite
inline constexpr int kParseBadGroup = 8;        // main centre with a negative group number
// The messages of codes 7 and 8 count rows from 0 ("center #0" is the first row); the others
// count from 1.

// Fills a new record (as default-constructed) from n rows; returns one of the codes above. Prints
// the parsed template through the output channel when verbosity is not 0.
int parsePharm(Pharm& pharm, int n, const CfdCenter* rows, int verbosity, char* errbuf);

}  // namespace corvin
