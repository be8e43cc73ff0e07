// The libFuzzer start-up shared by every target: reports go to the checking sink.
#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvin::fuzz::installSink();
  return 0;
}
