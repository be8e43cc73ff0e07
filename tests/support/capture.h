// Test support: a capturing output callback that records every piece the channel delivers, and
// a joiner that turns pieces into whole lines.
#pragma once

#include <string>
#include <vector>

#include "corvin/output.h"

namespace corvin::test {

// Installs a recording callback for its lifetime and restores the previous callback afterwards.
class CaptureOutput {
 public:
  CaptureOutput();
  ~CaptureOutput();
  CaptureOutput(const CaptureOutput&) = delete;
  CaptureOutput& operator=(const CaptureOutput&) = delete;

  // Every piece delivered so far, one entry per callback call.
  const std::vector<std::string>& pieces() const;
  // All pieces joined.
  std::string text() const;
  // The joined text split at newlines; a last unterminated line is kept.
  std::vector<std::string> lines() const;
  void clear();

 private:
  AlignOutputCB previous_;
};

// Silences the channel for its lifetime (nothing formatted is kept, nothing allocated) and restores
// the previous callback afterwards.
class SilentOutput {
 public:
  SilentOutput();
  ~SilentOutput();
  SilentOutput(const SilentOutput&) = delete;
  SilentOutput& operator=(const SilentOutput&) = delete;

 private:
  AlignOutputCB previous_;
};

// Splits text at newlines (the newlines removed); a trailing piece without newline is kept.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace corvin::test
