// libFuzzer entry of every fuzz program: KORVALE_FUZZ_TARGET names the target
// of fuzz_targets.cpp that the program runs.
#include "fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFunction run = [] {
    const FuzzFunction found = FindFuzzTarget(KORVALE_FUZZ_TARGET);
    if (!found) {
      std::fprintf(stderr, "no fuzz target named %s\n", KORVALE_FUZZ_TARGET);
      std::abort();
    }
    return found;
  }();
  run(data, size);
  return 0;
}
