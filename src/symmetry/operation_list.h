// The list the generators append to: one molecule, one symops/atmperm pair, one running count.
#pragma once

#include "symmetry/operation_matrices.h"
#include "symmetry/operations.h"

namespace corvin {

class OperationList {
 public:
  OperationList(int* nop, const int* natoms, const int* types, const double* xyz, int* atmperm,
                double* symops, PermutationMemory* memory = nullptr, BrokenColumnStop* stop = nullptr)
      : nop_(nop), natoms_(natoms), types_(types), xyz_(xyz), atmperm_(atmperm), symops_(symops),
        remembered_(memory != nullptr ? memory->setFor(*natoms, types, xyz) : nullptr), stop_(stop) {}

  // Registers m as chkatm_ does, reusing one partner index for the whole list. Once stopped
  // (BrokenColumnStop), adds nothing and drops nothing.
  void add(const Mat3& m) const {
    if (stopped()) return;
    registerOperation(nop_, m.data(), natoms_, types_, xyz_, atmperm_, symops_, &partners_, remembered_);
    if (stop_ != nullptr && *nop_ > 1 && lastSendsTwoAtomsToOne()) stop_->stopped = true;
  }

  // Registers m and drops it again when it carries the atoms exactly like an earlier operation.
  void addUnique(const Mat3& m) const {
    const int before = *nop_;
    add(m);
    if (*nop_ > before && newop_(nop_, natoms_, atmperm_) == 0) dropLast();
  }

  void dropLast() const {
    if (!stopped()) --*nop_;
  }

  // True when the last operation gives every atom a partner (no 0 in its column).
  bool lastIsComplete() const {
    const int k = *nop_ - 1;
    for (int i = 0; i < *natoms_; ++i)
      if (atmperm_[k + kMaxOps * i] == 0) return false;
    return true;
  }

  int count() const { return *nop_; }

 private:
  bool stopped() const { return stop_ != nullptr && stop_->stopped; }

  // Every atom has a partner under the last operation, and two atoms share one.
  bool lastSendsTwoAtomsToOne() const {
    const int k = *nop_ - 1;
    int* marks = stop_->marks;
    for (int i = 0; i < *natoms_; ++i) marks[i] = 0;
    bool shared = false;
    for (int i = 0; i < *natoms_; ++i) {
      const int image = atmperm_[k + kMaxOps * i];
      if (image < 1 || image > *natoms_) return false;
      shared = shared || marks[image - 1] != 0;
      marks[image - 1] = 1;
    }
    return shared;
  }

  int* nop_;
  const int* natoms_;
  const int* types_;
  const double* xyz_;
  int* atmperm_;
  double* symops_;
  mutable PartnerCache partners_;
  PermutationMemory::Set* remembered_;
  BrokenColumnStop* stop_;
};

}  // namespace corvin
