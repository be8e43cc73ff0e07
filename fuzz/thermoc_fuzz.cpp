// thermoc on arbitrary inputs. Result 1 writes nothing; result 0 with inputs of ordinary size gives
// no NaN anywhere.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corvin/thermo.h"
#include "fuzz_input.h"
#include "harness.h"

namespace {

constexpr double kSentinel = -12345.0;

bool ordinary(double x) { return std::isfinite(x) && std::fabs(x) <= 1e6; }

// The contribution table in a heap block of exactly its documented rows, filled with a byte pattern
// so that an untouched table can be recognised.
struct Table {
  explicit Table(std::size_t count) : rows(std::make_unique<ThermoRow[]>(count)), bytes(count * sizeof(ThermoRow)) {
    std::memset(static_cast<void*>(rows.get()), 0xAB, bytes);
  }
  bool untouched() const {
    const auto* p = reinterpret_cast<const unsigned char*>(rows.get());
    for (std::size_t i = 0; i < bytes; ++i)
      if (p[i] != 0xAB) return false;
    return true;
  }
  bool noNaN() const {
    const auto* v = reinterpret_cast<const double*>(rows.get());
    for (std::size_t i = 0; i < bytes / sizeof(double); ++i)
      if (std::isnan(v[i])) return false;
    return true;
  }
  std::unique_ptr<ThermoRow[]> rows;
  std::size_t bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  corvin::fuzz::FuzzInput in(data, size);
  const std::uint8_t nulls = in.byte();
  const std::string pg = in.text(8);
  const int n = in.integer(-2, 12);
  const int nfreq = in.pick(-1, 24);
  const int stored = nfreq > 0 ? nfreq : 0;
  std::vector<double> freq(stored);
  for (double& f : freq) f = in.real();
  double mom[3];
  for (double& m : mom) m = in.real();
  // mass, fcut, eCap, sCap, cvCap, T, P, scale
  double reals[8];
  for (double& r : reals) r = in.real();
  const double& mass = reals[0];
  const double& T = reals[5];

  bool usual = T <= 1e5;
  for (double f : freq) usual = usual && ordinary(f);
  for (double m : mom) usual = usual && ordinary(m);
  for (double r : reals) usual = usual && ordinary(r);

  // Exactly sized heap copies, so a read past the documented counts is reported.
  const auto pgText = std::make_unique<char[]>(pg.size() + 1);
  std::memcpy(pgText.get(), pg.c_str(), pg.size() + 1);
  const auto freqBlock = std::make_unique<double[]>(stored > 0 ? stored : 1);
  std::copy(freq.begin(), freq.end(), freqBlock.get());
  const auto momBlock = std::make_unique<double[]>(3);
  std::copy(mom, mom + 3, momBlock.get());

  double out[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
  int nLow = -7;
  const std::size_t rows = static_cast<std::size_t>(stored) + 4;
  const auto table = std::make_unique<Table>(rows);

  const int code = thermoc((nulls & 1) ? nullptr : pgText.get(), n, nfreq, (nulls & 2) ? nullptr : freqBlock.get(),
                           (nulls & 4) ? nullptr : momBlock.get(), mass, reals[1], reals[2], reals[3], reals[4], T,
                           reals[6], reals[7], (nulls & 8) ? nullptr : &out[0], &out[1], &out[2], &out[3],
                           (nulls & 16) ? nullptr : &nLow, (nulls & 32) ? nullptr : table->rows.get());
  FUZZ_CHECK(code == 0 || code == 1);
  if (code == 1) {
    for (double v : out) FUZZ_CHECK(v == kSentinel);
    FUZZ_CHECK(nLow == -7);
    FUZZ_CHECK(table->untouched());
    return 0;
  }
  if ((nulls & 16) == 0) FUZZ_CHECK(nLow >= 0 && nLow <= stored);
  if (usual) {
    for (int i = (nulls & 8) ? 1 : 0; i < 4; ++i) FUZZ_CHECK(!std::isnan(out[i]));
    if ((nulls & 32) == 0) FUZZ_CHECK(table->noNaN());
  }
  return 0;
}
