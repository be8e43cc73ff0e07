// The print entries on arbitrary bytes, hidden lengths and format texts. The text is a heap block of
// exactly its hidden length, so reading past it is an out-of-bounds report.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "harness.h"
#include "output/print_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 600) return 0;
  corvin::fuzz::FuzzInput in(data, size);
  const int entry = in.pick(0, 3);
  const double real = in.real();
  const int integer = in.raw32();
  const bool shortLength = in.byte() & 1;
  std::vector<char> text;
  while (!in.exhausted()) text.push_back(static_cast<char>(in.byte()));
  // The hidden length is the text's length, or a caller's zero or negative length.
  const int len = shortLength ? -static_cast<int>(text.size() % 3) : static_cast<int>(text.size());
  const auto block = std::make_unique<char[]>(text.size());
  if (!text.empty()) std::memcpy(block.get(), text.data(), text.size());
  const char* p = block.get();
  switch (entry) {
    case 0: corvin::prtline_(p, len); break;
    case 1: corvin::prtstr_(p, len); break;
    case 2: corvin::prtreal_(p, &real, len); break;
    default: corvin::prtint_(p, &integer, len); break;
  }
  return 0;
}
