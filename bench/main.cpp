// The benchmark runner, which also reports the peak resident memory of its own process on stderr
// ("peak_kb N", from VmHWM): scripts/bench runs each benchmark in a process of its own and reads it.
// (The resource usage a parent gets from wait4 would include the parent's own memory at the fork.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

long peakKilobytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      std::sscanf(line + 6, "%ld", &kb);
      break;
    }
  }
  std::fclose(f);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fprintf(stderr, "peak_kb %ld\n", peakKilobytes());
  return 0;
}
