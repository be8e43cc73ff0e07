// Conversions between CFD codes and their names, and the names of template priorities.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvin/pharm.h"
#include "export.h"
#include "output/text_compare.h"
#include "pharm/cfd_codes.h"
#include "pharm/element_symbols.h"

namespace corvin {
namespace {

constexpr const char* kUnusedName = "UNUSED_CFD";
constexpr const char* kUnknownName = "UNKNOWN_CFD";
constexpr const char* kUnknownPriority = "????";

template <std::size_t N>
const CfdNameEntry* findCode(const std::array<CfdNameEntry, N>& table, std::int32_t code) {
  for (const auto& row : table)
    if (row.code == code) return &row;
  return nullptr;
}

template <std::size_t N>
const CfdNameEntry* findName(const std::array<CfdNameEntry, N>& table, const char* text) {
  for (const auto& row : table)
    if (textCaseCmp(row.name, text) == 0) return &row;
  return nullptr;
}

// A row whose whole name equals the token (length characters), apart from case.
template <std::size_t N>
const CfdNameEntry* findToken(const std::array<CfdNameEntry, N>& table, const char* token, int length) {
  for (const auto& row : table)
    if (textNCaseCmp(token, row.name, length) == 0 && row.name[length] == '\0') return &row;
  return nullptr;
}

const char* copyOut(const char* text, char* buffer) {
  if (buffer == nullptr) return text;
  std::strcpy(buffer, text);
  return buffer;
}

// White space as the C locale classifies it.
constexpr bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::int32_t tokenCode(const char* token, int length) {
  if (const CfdNameEntry* row = findToken(cfdFlagNames, token, length)) return row->code;
  if (const CfdNameEntry* row = findToken(cfdComboNames, token, length)) return row->code;
  return 0;
}

// ORs the codes of the tokens of a text that holds "|". The first token runs up to the first
// "|" exactly as it stands; each later one starts after the separator that ended the one before
// and runs to the next "|", white space or the end. An empty later token ends the scan.
std::int32_t composedCode(const char* text) {
  const char* bar = std::strchr(text, '|');
  std::int32_t code = tokenCode(text, static_cast<int>(bar - text));
  const char* start = bar + 1;
  while (true) {
    const char* end = start;
    while (*end != '\0' && *end != '|' && !isBlank(*end)) ++end;
    if (end == start) break;
    code |= tokenCode(start, static_cast<int>(end - start));
    if (*end == '\0') break;
    start = end + 1;
  }
  return code;
}

// The leading number as strtol reads it with base 0, held in the int32 range.
std::int32_t leadingNumber(const char* text) {
  const long value = std::strtol(text, nullptr, 0);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace
}  // namespace corvin

using namespace corvin;

CORVIN_EXPORT const char* getCFDstring(int code, char* buffer) {
  if (isUnusedCode(code)) return copyOut(kUnusedName, buffer);
  const CfdNameEntry* row = findCode(cfdComboNames, code);
  if (row == nullptr) row = findCode(cfdFlagNames, code);
  if (row != nullptr) return copyOut(row->name, buffer);
  if (buffer == nullptr) return kUnknownName;

  if (code > 0) {
    elementSymbol(code, buffer);
    if (buffer[0] == '\0') std::snprintf(buffer, kCfdNameBufferSize, " %d", code);
    return buffer;
  }
  // A flag set: every flag-table row sharing a function bit, joined by "|".
  const std::int32_t bits = code & kFlagBitsMask;
  buffer[0] = '\0';
  for (const auto& flag : cfdFlagNames) {
    if ((flag.code & bits) == 0) continue;
    if (buffer[0] != '\0') std::strcat(buffer, "|");
    std::strcat(buffer, flag.name);
  }
  if (buffer[0] == '\0') std::snprintf(buffer, kCfdNameBufferSize, " 0x%x", static_cast<unsigned>(code));
  return buffer;
}

CORVIN_EXPORT int getCFDcode(const char* text) {
  if (text == nullptr) return kUnusedCode;
  if (std::strcmp(text, kUnusedName) == 0) return kUnusedFlagCode;
  if (const CfdNameEntry* row = findName(cfdComboNames, text)) return row->code;
  if (const CfdNameEntry* row = findName(cfdFlagNames, text)) return row->code;
  if (const std::int32_t z = elementNumber(text); z != 0) return z;
  if (std::strchr(text, '|') != nullptr) {
    if (const std::int32_t code = composedCode(text); code != 0) return code;
  }
  return leadingNumber(text);
}

CORVIN_EXPORT const char* getCFDpriorityString(int priority, char* buffer) {
  if (const CfdNameEntry* row = findCode(cfdPriorityNames, priority)) return copyOut(row->name, buffer);
  if (buffer == nullptr) return kUnknownPriority;
  std::snprintf(buffer, 12, "%d", priority);
  return buffer;
}
