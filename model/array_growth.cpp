#include "model/array_growth.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void PopulateForWriting(const void* from, const void* to) {
  constexpr std::uintptr_t kPage = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(kPage - 1);
  if (end <= begin) return;
  // Only a hint: on kernels without it, pages are faulted in as they are used.
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

namespace {

template <class Record>
void ReserveRecords(DynArray<Record>& array, long long fileSize, long long bytesPerRecord) {
  array.reserve(static_cast<qsizetype>(fileSize / bytesPerRecord));
}

}  // namespace

void ReserveForFileSize(DrawingModel& m, long long fileSize) {
  constexpr long long kSmallFile = 4 << 20;
  if (fileSize < kSmallFile) return;
  try {
    // The fewest bytes a record of each kind takes in a DXF file, about.
    ReserveRecords(m.EntLineAry, fileSize, 80);
    ReserveRecords(m.EntCircleAry, fileSize, 100);
    ReserveRecords(m.EntArcAry, fileSize, 80);
    ReserveRecords(m.EntTextAry, fileSize, 100);
    ReserveRecords(m.EntLwpAry, fileSize, 100);
    ReserveRecords(m.EntLwpVerAry, fileSize, 24);
    ReserveRecords(m.EntInsertAry, fileSize, 100);
  } catch (const std::bad_alloc&) {
    // The arrays grow as they are filled instead.
  }
}
