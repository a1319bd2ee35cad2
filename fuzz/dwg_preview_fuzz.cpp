// libFuzzer entry of the dwg preview target; see fuzz_targets.h.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzDwgPreview(data, size);
  return 0;
}
