// CFD names and codes on arbitrary text and arbitrary codes: buffers of exactly the documented size,
// and every table name or element symbol reads back as its code.
#include <cstdint>
#include <cstring>
#include <memory>

#include "corvin/pharm.h"
#include "fuzz_input.h"
#include "harness.h"

namespace {

constexpr int kNameBuffer = 180;
constexpr int kPriorityBuffer = 12;

bool unused(int code) { return code == 0 || code == static_cast<int>(0x80000000u); }

void nameCode(int code) {
  // Heap buffers of exactly the documented size, so a longer write is an out-of-bounds report.
  const auto name = std::make_unique<char[]>(kNameBuffer);
  const char* written = getCFDstring(code, name.get());
  FUZZ_CHECK(written == name.get());
  FUZZ_CHECK(std::memchr(name.get(), '\0', kNameBuffer) != nullptr);

  const char* constant = getCFDstring(code, nullptr);
  FUZZ_CHECK(constant != nullptr);
  const bool tableName = std::strcmp(constant, "UNKNOWN_CFD") != 0;
  if (tableName) FUZZ_CHECK(std::strcmp(constant, name.get()) == 0);
  if (tableName || (code >= 1 && code <= 112)) {
    const int back = getCFDcode(name.get());
    FUZZ_CHECK(back == code || (unused(back) && unused(code)));
  }

  const auto priority = std::make_unique<char[]>(kPriorityBuffer);
  FUZZ_CHECK(getCFDpriorityString(code, priority.get()) == priority.get());
  FUZZ_CHECK(std::memchr(priority.get(), '\0', kPriorityBuffer) != nullptr);
  FUZZ_CHECK(getCFDpriorityString(code, nullptr) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  // The whole input as one terminated text, in a heap block of exactly its length plus one.
  const auto text = std::make_unique<char[]>(size + 1);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';
  nameCode(getCFDcode(text.get()));

  corvin::fuzz::FuzzInput in(data, size);
  nameCode(in.raw32());
  return 0;
}
