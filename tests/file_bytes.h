#pragma once

// Whole files the tests write and read back.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// Makes `path` hold exactly `bytes`; a file that cannot be written fails the test.
inline void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// What `path` holds; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
