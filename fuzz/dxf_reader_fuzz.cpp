// libFuzzer entry of the dxf reader target; see fuzz_targets.h.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzDxfReader(data, size);
  return 0;
}
