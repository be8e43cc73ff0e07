// Reads a fuzzer's bytes as a stream of small structured values. Every reader returns a value even
// when the bytes run out (0 bytes from then on), so a target never needs to check for the end.
//
// Encoding (fuzz/make_seeds.py writes the same):
//   byte      1 byte
//   pick      1 byte b, the value lo + b mod (hi - lo + 1)
//   integer   1 byte tag: below 0xF8 as pick(lo, hi); 0xF8..0xFE a hostile value (INT_MIN, INT_MAX,
//             -1, 0, hi + 1, lo - 1, 2 * hi); 0xFF a raw little-endian int32
//   real      1 byte tag: below 0xE0 a little-endian int32 / 65536; 0xE0..0xEF a special value
//             (kSpecialReals); 0xF0..0xFF a raw little-endian double
//   text      1 length byte (cut to the limit), then that many bytes
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace corvin::fuzz {

inline constexpr double kSpecialReals[16] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(),
    1e-300,
    1e300,
    1e-12,
    1e12,
    0.5,
};

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool exhausted() const { return p_ >= end_; }

  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }

  int pick(int lo, int hi) {
    const long long span = static_cast<long long>(hi) - lo + 1;
    return static_cast<int>(lo + static_cast<long long>(byte()) % span);
  }

  int integer(int lo, int hi) {
    const std::uint8_t tag = byte();
    if (tag < 0xF8) return static_cast<int>(lo + static_cast<long long>(tag) % (static_cast<long long>(hi) - lo + 1));
    switch (tag) {
      case 0xF8: return INT_MIN;
      case 0xF9: return INT_MAX;
      case 0xFA: return -1;
      case 0xFB: return 0;
      case 0xFC: return hi == INT_MAX ? hi : hi + 1;
      case 0xFD: return lo == INT_MIN ? lo : lo - 1;
      case 0xFE: return static_cast<int>(2LL * hi > INT_MAX ? INT_MAX : 2LL * hi);
      default: return raw32();
    }
  }

  double real() {
    const std::uint8_t tag = byte();
    if (tag < 0xE0) return raw32() / 65536.0;
    if (tag < 0xF0) return kSpecialReals[tag - 0xE0];
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::string text(std::size_t limit) {
    std::size_t length = byte();
    if (length > limit) length = limit;
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(byte()));
    return out;
  }

  std::int32_t raw32() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return static_cast<std::int32_t>(bits);
  }

  // A count as a caller might pass it for an array of `size` entries: the size itself, or one of
  // 0, -1 and INT_MIN.
  int count(int size) {
    switch (pick(0, 7)) {
      case 5: return 0;
      case 6: return -1;
      case 7: return INT_MIN;
      default: return size;
    }
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace corvin::fuzz
