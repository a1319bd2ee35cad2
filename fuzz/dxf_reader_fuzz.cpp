// Any bytes as a DXF file: the reader, the probes and the preparation for
// display must neither crash nor hang, whatever they make of it. Inputs that
// once failed are kept in regressions/ and replayed by the tests.
#include "fuzz/read_and_prepare.h"

#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QTemporaryFile file;
  if (!file.open()) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.flush();
  ProbeReadAndPrepare(file.fileName());
  return 0;
}
