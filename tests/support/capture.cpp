/*
 * Collects the output channel's text in one static vector while a CaptureOutput lives, or switches
 * the callback off while a SilentOutput does. Both replace the global alignOutputCallback and put
 * the old value back on destruction, so nested guards must end in reverse order of creation.
 */
#include "support/capture.h"

#include "output/channel.h"

namespace corvin::test {
namespace {

std::vector<std::string>& store() {
  static std::vector<std::string> pieces;
  return pieces;
}

int record(const char* text) {
  store().emplace_back(text);
  return 0;
}

}  // namespace

CaptureOutput::CaptureOutput() : previous_(alignOutputCallback) {
  store().clear();
  alignOutputCallback = &record;
}

CaptureOutput::~CaptureOutput() {
  alignOutputCallback = previous_;
  store().clear();
}

SilentOutput::SilentOutput() : previous_(alignOutputCallback) { alignOutputCallback = nullptr; }

SilentOutput::~SilentOutput() { alignOutputCallback = previous_; }

// The reference is to the shared store, so clear() or the guard's destruction empties what the
// caller holds.
const std::vector<std::string>& CaptureOutput::pieces() const { return store(); }

std::string CaptureOutput::text() const {
  std::string all;
  for (const auto& p : store()) all += p;
  return all;
}

std::vector<std::string> CaptureOutput::lines() const { return splitLines(text()); }

void CaptureOutput::clear() { store().clear(); }

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  // A final newline adds no empty line: for "a\n" start becomes 2, the size, and the loop ends.
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    if (nl == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

}  // namespace corvin::test
