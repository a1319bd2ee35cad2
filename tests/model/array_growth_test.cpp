// The arrays a big drawing is read into: reserved for the file's size, filled
// record by record, and where the system offers large pages, made of them
// (a trap per 2 MiB instead of one per 4 KiB as the records arrive).
#include "model/array_growth.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdint>

namespace {

QByteArray ReadProcFile(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

long long VmstatCount(const char* name) {
  for (const QByteArray& line : ReadProcFile("/proc/vmstat").split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() == 2 && fields[0] == name) return fields[1].toLongLong();
  }
  return -1;
}

// Kibibytes of large pages in the mapping that holds `address`, or -1.
long long LargePageKiB(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  static const QRegularExpression range(QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) "));
  for (const QByteArray& line : ReadProcFile("/proc/self/smaps").split('\n')) {
    const QRegularExpressionMatch match = range.match(QString::fromLatin1(line));
    if (match.hasMatch()) {
      inside = match.captured(1).toULongLong(nullptr, 16) <= at && at < match.captured(2).toULongLong(nullptr, 16);
    } else if (inside && line.startsWith("AnonHugePages:")) {
      return line.mid(14).trimmed().split(' ').value(0).toLongLong();
    }
  }
  return -1;
}

TEST(ArrayGrowth, ABigFilesRecordsKeepTheirValuesOnLargePages) {
  DrawingModel model;
  ReserveForFileSize(model, 200ll << 20);
  const qsizetype reserved = model.EntLineAry.capacity();
  ASSERT_GE(reserved, 200ll << 20 >> 7);
  const long long fallbacksBefore = VmstatCount("thp_fault_fallback");
  // 16 MiB of lines, well past several large pages.
  const qsizetype count = (16 << 20) / static_cast<qsizetype>(sizeof(TAcadLineBlk));
  for (qsizetype i = 0; i < count; ++i) {
    TAcadLineBlk& line = AppendRecord(model.EntLineAry);
    line.st.x = static_cast<real80>(i);
    line.ed.y = -static_cast<real80>(i);
  }
  EXPECT_EQ(model.EntLineAry.capacity(), reserved);  // filled where it was reserved, never moved
  for (qsizetype i = 0; i < count; i += 997) {
    ASSERT_EQ(model.EntLineAry[i].st.x, static_cast<real80>(i));
    ASSERT_EQ(model.EntLineAry[i].ed.y, -static_cast<real80>(i));
    ASSERT_EQ(model.EntLineAry[i].layer, kLayerZero);
  }

  const QByteArray mode = ReadProcFile("/sys/kernel/mm/transparent_hugepage/enabled");
  if (!mode.contains("[always]") && !mode.contains("[madvise]")) GTEST_SKIP() << "no large pages on this system";
  const long long kib = LargePageKiB(model.EntLineAry.constData() + count / 2);
  if (kib == 0 && VmstatCount("thp_fault_fallback") > fallbacksBefore) {
    GTEST_SKIP() << "the system had no large page free just now";
  }
  EXPECT_GE(kib, 2048) << "the records' memory is not made of large pages";
}

}  // namespace
