/*
 * Constant rows that tie codes to names and serve lookups in both directions. A lookup takes the
 * first row that fits, so the order of rows decides the result wherever a code occurs twice.
 */
#include "pharm/cfd_codes.h"

namespace corvin {

// 0x8000FF00 stands here twice: both names read back to that code, but the code itself is written
// as HPHOBE, the earlier row.
constexpr std::array<CfdNameEntry, 8> cfdComboNames = {{
    {cfdBits(0x8000FF00u), "HPHOBE"},
    {cfdBits(0x80000011u), "HB_center"},
    {cfdBits(0x80000042u), "HB_empty"},
    {cfdBits(0x80010800u), "AROM_HPHOBE"},
    {cfdBits(0x8000FF00u), "HPHOBE_wildcard"},
    {cfdBits(0x8001FF00u), "anyHPHOBEorAROM"},
    {cfdBits(0x80040011u), "POS_HB_center"},
    {cfdBits(0x80040001u), "POS_HB_acceptor"},
}};

// Row order is also the order of composed names: 0x800C0000 has no row of its own and becomes
// "POS|NEG". A new or longer name can lengthen the longest composed name, which kCfdNameBufferSize
// must still hold.
constexpr std::array<CfdNameEntry, 18> cfdFlagNames = {{
    {cfdBits(0x80000001u), "HBA_center"},
    {cfdBits(0x80000002u), "HBA_lp"},
    {cfdBits(0x80000010u), "HBD_CENTER"},
    {cfdBits(0x80000020u), "HBD"},
    {cfdBits(0x80000040u), "HBD_EMPTY"},
    {cfdBits(0x80000100u), "HPHOBE_general"},
    {cfdBits(0x80000200u), "HPHOBE_halogen"},
    {cfdBits(0x80000400u), "HPHOBE_aryl"},
    {cfdBits(0x80000800u), "HPHOBE_ring"},
    {cfdBits(0x80010000u), "RING_arom"},
    {cfdBits(0x80020000u), "RING_empty"},
    {cfdBits(0x80040000u), "POS"},
    {cfdBits(0x80080000u), "NEG"},
    {cfdBits(0xC0000000u), "EMPTY"},
    {cfdBits(0x80000080u), "DIRECTION"},
    {kRingGroupCode, "RingGroup"},
    {kTerminalGroupCode, "TerminalGroup"},
    {kInternalGroupCode, "InternalGroup"},
}};

// Priorities 0 and 3 print alike, so the text alone does not tell them apart.
constexpr std::array<CfdNameEntry, 5> cfdPriorityNames = {{
    {kPriorityMustExist, "MUST_EXIST"},
    {kPriorityMustExistToo, "MUST_EXIST"},
    {kPriorityMustFit, "MUST_FIT"},
    {kPriorityNearFit, "NEAR_FIT"},
    {kPriorityOkToMiss, "OK_TO_MISS"},
}};

}  // namespace corvin
