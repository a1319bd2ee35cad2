#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>

// Writes small Jw_cad drawings for the tests, byte by byte as CArchive does.
class JwwWriter {
public:
  struct Header {
    std::uint32_t version = 600;
    bool utf16 = false;  // strings as UTF-16, as Unicode builds write them
    std::array<std::uint32_t, 16> groupState{};
    std::array<std::array<std::uint32_t, 16>, 16> layerState{};
    std::array<std::array<QString, 16>, 16> layerName;
    std::array<std::uint32_t, 10> penColour{};
    Header();
  };
  // The part every figure starts with.
  struct Base {
    int lineType = 1;
    int pen = 1;
    int layer = 0;
    int group = 0;
  };

  explicit JwwWriter(const Header& header = Header());

  void u8(std::uint8_t value) { bytes_.append(static_cast<char>(value)); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void real(double value);
  void string(const QString& text);
  void count(std::uint32_t n);

  // A figure's tag: its class named the first time, referred to after.
  void tag(const char* className);
  void base(const Base& b);

  void line(const Base& b, double x1, double y1, double x2, double y2);
  void round(const Base& b, double cx, double cy, double r, double start, double sweep, double tilt, double flat,
             bool full);
  void point(const Base& b, double x, double y, bool temporary = false);
  void text(const Base& b, double x, double y, double width, double height, double angle, const QString& value);
  void solid(const Base& b, const std::array<double, 8>& stored, std::uint32_t rgb = 0);
  void dimension(const Base& b, double x1, double y1, double x2, double y2, const QString& value);
  void blockReference(const Base& b, double x, double y, double sx, double sy, double rotation,
                      std::uint32_t number);
  // A block definition's start; its `memberCount` figures follow.
  void blockDefinition(const Base& b, std::uint32_t number, const QString& name, std::uint32_t memberCount);

  const QByteArray& bytes() const { return bytes_; }
  std::uint32_t version() const { return version_; }

private:
  void writeHeader(const Header& h);
  // A CString's length: a byte, or 0xFF and a word below `wordBelow`, or
  // 0xFF, 0xFFFF and a double word.
  void length(std::uint32_t n, std::uint32_t wordBelow);
  void lineBody(const Base& b, double x1, double y1, double x2, double y2);
  void textBody(const Base& b, double x, double y, double width, double height, double angle, const QString& value);
  void pointBody(const Base& b, double x, double y, bool temporary);

  QByteArray bytes_;
  std::uint32_t version_ = 600;
  bool utf16_ = false;
  QHash<QByteArray, int> classes_;
  int mapCount_ = 1;
};
