// Test support: sets the process-wide symmetry tolerance for a scope and puts the old value back.
#pragma once

#include "symmetry/primitives/conventions.h"

namespace corvin::test {

class ScopedSymtol {
 public:
  explicit ScopedSymtol(double value) : previous_(corvin::symtolRef()) { corvin::symtolRef() = value; }
  ~ScopedSymtol() { corvin::symtolRef() = previous_; }
  ScopedSymtol(const ScopedSymtol&) = delete;
  ScopedSymtol& operator=(const ScopedSymtol&) = delete;

 private:
  double previous_;
};

}  // namespace corvin::test
