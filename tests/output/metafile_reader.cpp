/*
 * Cuts finished EMF and WMF files into records and replays their object records the way a player
 * would. The splitters walk from record to record by the stored sizes, so one wrong size breaks
 * the chain and ends the walk with a message. The handle checks take the resulting list in file
 * order, because whether a handle is valid depends on the creations and deletions before it. They
 * stop at the first misuse, and the remaining counts then cover just the records up to there.
 */
#include "metafile_reader.h"

#include "output/emf_canvas.h"
#include "output/wmf_canvas.h"

#include <map>
#include <string>

// Low byte first: 34 12 reads as 0x1234. The bytes go through an unsigned type because a negative
// char would spread its sign into the high byte. The caller keeps at + 1 inside the array.
std::uint16_t ReadU16(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at) {
  // The high word is widened before the shift, so a set top bit does not land in the sign of an
  // int.
  return ReadU16(bytes, at) | (static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

std::uint16_t MetaRecord::u16(qsizetype at) const { return ReadU16(body, at); }
std::uint32_t MetaRecord::u32(qsizetype at) const { return ReadU32(body, at); }

// The EMF header is itself a record, so the walk starts at 0. Records are appended, and those
// before a bad one stay in the list.
bool SplitEmf(const QByteArray& file, std::vector<MetaRecord>& records, std::string& problem) {
  qsizetype at = 0;
  while (at < file.size()) {
    if (at + 8 > file.size()) {
      problem = "record header beyond the end at " + std::to_string(at);
      return false;
    }
    MetaRecord record;
    record.type = ReadU32(file, at);
    record.size = ReadU32(file, at + 4);
    record.offset = at;
    // The minimum of 8 covers type and size, and also keeps the loop moving: a size of 0 would
    // stay at the same place for ever.
    if (record.size < 8 || record.size % 4 != 0 || at + record.size > file.size()) {
      problem = "bad record size " + std::to_string(record.size) + " at " + std::to_string(at);
      return false;
    }
    record.body = file.mid(at + 8, record.size - 8);
    records.push_back(record);
    at += record.size;
    if (record.type == emf::kEof) break;
  }
  if (at != file.size()) {
    problem = "bytes after the end record";
    return false;
  }
  return true;
}

bool SplitWmf(const QByteArray& file, std::vector<MetaRecord>& records, std::string& problem) {
  qsizetype at = wmf::kPlaceableSize + wmf::kHeaderSize;
  while (at < file.size()) {
    if (at + 6 > file.size()) {
      problem = "record header beyond the end at " + std::to_string(at);
      return false;
    }
    MetaRecord record;
    // WMF counts in 16-bit words: a stored 3 means 6 bytes, the smallest record, with size and
    // function alone.
    record.size = static_cast<qsizetype>(ReadU32(file, at)) * 2;
    record.type = ReadU16(file, at + 4);
    record.offset = at;
    if (record.size < 6 || at + record.size > file.size()) {
      problem = "bad record size " + std::to_string(record.size) + " at " + std::to_string(at);
      return false;
    }
    record.body = file.mid(at + 6, record.size - 6);
    records.push_back(record);
    at += record.size;
    if (record.type == wmf::kEof) break;
  }
  if (at != file.size()) {
    problem = "bytes after the end record";
    return false;
  }
  return true;
}

HandleReport CheckEmfHandles(const std::vector<MetaRecord>& records) {
  HandleReport report;
  std::map<std::uint32_t, bool> live;
  for (const MetaRecord& r : records) {
    const bool creates = r.type == emf::kCreatePen || r.type == emf::kCreateBrushIndirect ||
                         r.type == emf::kExtCreateFontIndirectW;
    if (creates) {
      const std::uint32_t handle = r.u32(0);
      // Looking up an unseen handle enters it as not live, so a first use and a reuse after
      // deletion pass alike. Handle 0 belongs to the metafile itself.
      if (handle == 0 || live[handle]) {
        report.problem = "object made over a live handle " + std::to_string(handle);
        return report;
      }
      live[handle] = true;
      ++report.created;
      report.peak = std::max(report.peak, static_cast<int>(handle));
    } else if (r.type == emf::kSelectObject) {
      const std::uint32_t handle = r.u32(0);
      // Stock objects carry a flag bit and exist without being created.
      if ((handle & emf::kStockObject) == 0 && !live[handle]) {
        report.problem = "selects a handle not made " + std::to_string(handle);
        return report;
      }
    } else if (r.type == emf::kDeleteObject) {
      const std::uint32_t handle = r.u32(0);
      if (!live[handle]) {
        report.problem = "deletes a handle not made " + std::to_string(handle);
        return report;
      }
      live[handle] = false;
    }
  }
  for (const auto& [handle, alive] : live) report.leftOver += alive;
  return report;
}

// WMF creation records carry no handle, so the slot has to be worked out: with slots 0 to 2 in use
// and 1 deleted, the next object gets 1 and the table stays at three.
HandleReport CheckWmfHandles(const std::vector<MetaRecord>& records) {
  HandleReport report;
  std::vector<bool> table;
  for (const MetaRecord& r : records) {
    if (r.type == wmf::kCreatePenIndirect || r.type == wmf::kCreateBrushIndirect ||
        r.type == wmf::kCreateFontIndirect) {
      // A player puts a new object in the lowest free slot.
      std::size_t slot = 0;
      while (slot < table.size() && table[slot]) ++slot;
      if (slot == table.size()) table.push_back(false);
      table[slot] = true;
      ++report.created;
      report.peak = std::max(report.peak, static_cast<int>(table.size()));
    } else if (r.type == wmf::kSelectObject || r.type == wmf::kDeleteObject) {
      const std::size_t slot = r.u16(0);
      if (slot >= table.size() || !table[slot]) {
        report.problem = "uses an empty slot " + std::to_string(slot);
        return report;
      }
      if (r.type == wmf::kDeleteObject) table[slot] = false;
    }
  }
  for (const bool used : table) report.leftOver += used;
  return report;
}

std::vector<MetaRecord> RecordsOfType(const std::vector<MetaRecord>& records, std::uint32_t type) {
  std::vector<MetaRecord> found;
  for (const MetaRecord& r : records) {
    if (r.type == type) found.push_back(r);
  }
  return found;
}
