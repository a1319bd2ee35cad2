#include "model/converter.h"
#include "model/dxf_reader.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(Converter, StandInConvertsIntoTheOutputFolder) {
  QTemporaryDir source;
  QTemporaryDir out;
  const QString dwg = source.filePath(QStringLiteral("平面図 (1).dwg"));
  WriteFile(dwg, QByteArray("AC1015") + QByteArray(100, '\0'));
  RecordingMessageBoxes messages;
  ASSERT_TRUE(DwgToDxf(QStringLiteral(KORVALE_STANDIN_CONVERTER), dwg, out.path(), ConverterWindow::Hidden, messages));
  const QString dxf = ConvertedDxfPath(out.path(), dwg);
  EXPECT_EQ(QFileInfo(dxf).fileName(), QStringLiteral("平面図 (1).dxf"));
  ASSERT_TRUE(QFile::exists(dxf));
  auto read = ReadFile(dxf, TextEncoding::AnsiCodePage);
  EXPECT_EQ(read->model.EntLineAry.size(), 4);
  ASSERT_EQ(read->model.EntTextAry.size(), 1);
  EXPECT_EQ(read->model.EntTextAry[0].str, QStringLiteral("converted AC1015"));
  EXPECT_TRUE(messages.shown().empty());
}

TEST(Converter, TheSevenArgumentsArriveUntouched) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("record-arguments"));
  const QString record = dir.filePath(QStringLiteral("arguments.txt"));
  WriteFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QDir(dir.path()).mkdir(QStringLiteral("in"));
  // A name a shell would take apart: it must reach the converter as one argument.
  const QString dwg = dir.filePath(QStringLiteral("in/a \"b\" $(touch x); c.dwg"));
  WriteFile(dwg, "AC1032");
  RecordingMessageBoxes messages;
  ASSERT_TRUE(DwgToDxf(script, dwg, dir.path() + QStringLiteral("/"), ConverterWindow::Hidden, messages));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(arguments, (QStringList{dir.filePath(QStringLiteral("in")), dir.path(), QStringLiteral("ACAD2000"),
                                    QStringLiteral("DXF"), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("a \"b\" $(touch x); c.dwg")}));
  EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST(Converter, AProgramThatCannotStartIsReported) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  EXPECT_FALSE(DwgToDxf(dir.filePath(QStringLiteral("missing-converter")), dir.filePath(QStringLiteral("a.dwg")),
                        dir.path(), ConverterWindow::Hidden, messages));
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, QStringLiteral("起動に失敗しました．"));
  EXPECT_EQ(messages.shown()[0].caption, QStringLiteral("エラー"));
  EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
}

TEST(Converter, DeleteTempDxfTouchesOnlyDxfFilesOfItsFolder) {
  QTemporaryDir dir;
  QDir folder(dir.path());
  folder.mkdir(QStringLiteral("sub"));
  for (const char* name : {"a.dxf", "B.DXF", "keep.dwg", "keep.txt", "sub/inner.dxf"}) {
    WriteFile(folder.filePath(QString::fromLatin1(name)), "x");
  }
  QFile::setPermissions(folder.filePath(QStringLiteral("a.dxf")), QFileDevice::ReadOwner);
  DeleteTempDxf(dir.path());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("a.dxf"))));
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("B.DXF"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("keep.dwg"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("keep.txt"))));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("sub/inner.dxf"))));
  DeleteTempDxf(QString());  // no folder: nothing happens anywhere
}

TEST(Converter, ConversionFolderBelongsToKorvale) {
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
  const QString folder = ConversionFolder();
  qunsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(folder, cache.path() + QStringLiteral("/korvale/converted"));
  EXPECT_TRUE(QDir(folder).exists());
}

}  // namespace
