// Display form of a point-group code: "CNV" with order 3 becomes "C3v", in the same three
// characters.
#pragma once

namespace corvin {

// Formats the four-byte name buffer (three characters and a terminator) in place for the order
// n and returns the third character after formatting. The fourth byte is made a terminator.
int fmtgroup_(char* name, int n);

}  // namespace corvin
