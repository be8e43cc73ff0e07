// getPharm on arbitrary rows (codes, groups, priorities, radii, NaN and huge values), then radius
// scaling and release. A message is terminated inside its 256 bytes and present exactly on failure.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "harness.h"
#include "pharm_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  corvin::fuzz::FuzzInput in(data, size);
  const int verbosity = in.integer(0, 4);
  const bool nullRows = in.pick(0, 15) == 0;
  const int count = in.pick(0, 20);
  const int n = in.count(count);
  const auto rows = corvin::fuzz::centreRows(in, count);
  const double factor = in.real();

  const auto block = std::make_unique<CfdCenter[]>(std::max(count, 1));
  std::copy(rows.begin(), rows.end(), block.get());
  const auto errbuf = std::make_unique<char[]>(256);
  std::memset(errbuf.get(), 'X', 256);

  Pharm* pharm = getPharm(n, nullRows ? nullptr : block.get(), verbosity, errbuf.get());
  FUZZ_CHECK(corvin::fuzz::terminatedWithin(errbuf.get(), 256));
  FUZZ_CHECK((pharm == nullptr) == (errbuf[0] != '\0'));
  FUZZ_CHECK(std::strchr(errbuf.get(), '\n') == nullptr);
  if (pharm != nullptr) {
    FUZZ_CHECK(modPharmRads(pharm, factor) == 0);
    FUZZ_CHECK(modPharmRads(pharm, 1.0 / factor) == 0);
    FUZZ_CHECK(releasePharm(pharm) == 0);
  }
  FUZZ_CHECK(modPharmRads(nullptr, factor) == 0);
  FUZZ_CHECK(releasePharm(nullptr) == 0);
  return 0;
}
