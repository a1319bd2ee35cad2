#pragma once

#include "model/drawing_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

// Makes the memory in [from, to) resident in one call. Touching fresh memory
// page by page costs a trap per 4 KiB, which on virtual machines outweighs
// parsing the records that fill it.
void PopulateForWriting(const void* from, const void* to);

// The arrays are left to small pages on purpose: asked for large (2 MiB)
// ones, a fresh process opening the 150 MB benchmark drawing spent 0.5-0.8 s
// more in the system getting them (korvale_fresh_open_bench); they came
// faster only where the same process had just freed them.

// Appends a record with its defaults. Each time the array's end crosses into a new megabyte of
// its buffer, the next megabyte is made resident ahead of the records that
// will fill it; memory stays in proportion to what was read. Returns the
// new record, with the defaults of its kind.
template <class Record>
Record& AppendRecord(DynArray<Record>& array) {
  constexpr std::uintptr_t kChunk = std::uintptr_t{1} << 18;
  array.emplace_back();
  const Record* data = array.constData();
  const auto end = reinterpret_cast<std::uintptr_t>(data + array.size());
  const auto previousEnd = end - sizeof(Record);
  if (end / kChunk != previousEnd / kChunk) {
    const auto capacityEnd = reinterpret_cast<std::uintptr_t>(data + array.capacity());
    const std::uintptr_t aheadBegin = (end / kChunk + 1) * kChunk;
    const std::uintptr_t aheadEnd = std::min(aheadBegin + kChunk, capacityEnd);
    if (aheadEnd > aheadBegin) {
      PopulateForWriting(reinterpret_cast<const void*>(aheadBegin), reinterpret_cast<const void*>(aheadEnd));
    }
  }
  return array.back();
}

// Empties the array and gives its memory back. clear() keeps the buffer:
// the records that preparation breaks down (polylines and their vertices,
// inserts) kept 60 MB of a 150 MB drawing resident after they were gone.
template <class Record>
void ReleaseRecords(DynArray<Record>& array) {
  DynArray<Record>().swap(array);
}

// Reserves room in the entity arrays for what a DXF file of this many bytes
// can hold at most in the usual case. Room that is never used is never touched
// and costs address space only; but an array that must move as it grows costs
// every page it held once more on virtual machines, where moved pages are
// mapped again on first use. Large files only; a failure to reserve is ignored.
void ReserveForFileSize(DrawingModel& model, long long fileSize);
