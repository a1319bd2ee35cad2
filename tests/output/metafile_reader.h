#pragma once

#include <QByteArray>
#include <QPoint>
#include <cstdint>
#include <vector>

// Splits Korvale's metafiles back into records, for checks that read them
// as a reader would.
struct MetaRecord {
  std::uint32_t type = 0;  // EMF record type or WMF function
  qsizetype offset = 0;    // of the record in the file
  qsizetype size = 0;      // in bytes
  QByteArray body;         // the record without its type and size

  std::uint16_t u16(qsizetype at) const;
  std::int16_t i16(qsizetype at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(qsizetype at) const;
  std::int32_t i32(qsizetype at) const { return static_cast<std::int32_t>(u32(at)); }
};

std::uint16_t ReadU16(const QByteArray& bytes, qsizetype at);
std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at);

// False with an explanation when the record chain does not hold together.
bool SplitEmf(const QByteArray& file, std::vector<MetaRecord>& records, std::string& problem);
// After the placeable and metafile headers.
bool SplitWmf(const QByteArray& file, std::vector<MetaRecord>& records, std::string& problem);

// Object handles as a player keeps them. Returns an explanation of the first
// misuse (selecting or deleting what is not there), or empty.
struct HandleReport {
  std::string problem;
  int peak = 0;       // largest table size used
  int leftOver = 0;   // objects never deleted
  int created = 0;
};
HandleReport CheckEmfHandles(const std::vector<MetaRecord>& records);
HandleReport CheckWmfHandles(const std::vector<MetaRecord>& records);

std::vector<MetaRecord> RecordsOfType(const std::vector<MetaRecord>& records, std::uint32_t type);
