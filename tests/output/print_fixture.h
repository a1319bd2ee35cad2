/*
 * Makes small DXF inputs, sets up a PDF printer, and turns the printed PDF back into page counts,
 * texts and grey pictures that can be measured. The readers all go through RunTool, which blocks
 * until the poppler tool ends, so the PDF must be fully written before they are called. Check
 * HavePoppler first, since a missing tool shows up only as empty results. DarkPixels works on the
 * one-byte-per-pixel pictures that PdfPageImage returns.
 */
#pragma once

#include "output/print_layout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <string>
#include <vector>

// Printing to PDF files and reading them back with poppler's tools.
inline bool HavePoppler() {
  for (const char* tool : {"pdfinfo", "pdftoppm", "pdftotext"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  }
  return true;
}

// An A4 PDF printer at 600 dots per inch.
inline std::unique_ptr<QPrinter> PdfPrinter(const QString& path,
                                            QPageLayout::Orientation orientation = QPageLayout::Portrait) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(orientation);
  // Replaces the resolution chosen by HighResolution, so device coordinates rest on a fixed 600
  // dpi.
  printer->setResolution(600);
  return printer;
}

// Waits up to two minutes; a tool that cannot start yields an empty string, which PdfPageCount
// turns into -1.
inline QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  process.waitForFinished(120000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPageCount(const QString& pdf) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& line : info.split(QLatin1Char('\n'))) {
    // Skips the six characters of the label, so "Pages:   2" gives 2.
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  }
  return -1;
}

// The text of each page.
inline QStringList PdfPageTexts(const QString& pdf) {
  QStringList pages = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                          .split(QLatin1Char('\f'));
  // pdftotext ends each page with a form feed, leaving an empty piece after the last one. Only
  // that one is dropped: a single blank page splits into two empty pieces and still counts as one
  // page.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// One page as a grey picture at `dpi`, or a band of it (in the picture's pixels).
inline QImage PdfPageImage(const QString& pdf, int page, int dpi, QRect crop = QRect()) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  // Without anti-aliasing, edges are not blended into greys that would blur the count at the
  // threshold; -singlefile keeps the page number out of the file name, so the result is exactly
  // prefix.png.
  QStringList arguments{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                        QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                        QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                        QStringLiteral("-l"), QString::number(page)};
  if (!crop.isNull()) {
    arguments << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y") << QString::number(crop.y())
              << QStringLiteral("-W") << QString::number(crop.width()) << QStringLiteral("-H")
              << QString::number(crop.height());
  }
  arguments << pdf << prefix;
  RunTool(QStringLiteral("pdftoppm"), arguments);
  return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Dark pixels (below mid grey) inside a rectangle of the picture.
inline int DarkPixels(const QImage& image, QRect area) {
  // Clipping keeps the scan inside the image; an area wholly outside becomes empty and counts 0.
  area = area.intersected(image.rect());
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = area.left(); x <= area.right(); ++x) dark += line[x] < 128 ? 1 : 0;
  }
  return dark;
}

// A text DXF of lines, each x1 y1 x2 y2, with $INSUNITS when it is not negative.
inline std::string LineDxf(const std::vector<std::array<double, 4>>& lines, int insUnits = -1) {
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n";
  // Code 0 is still written; only a negative value leaves the variable out.
  if (insUnits >= 0) text += "9\n$INSUNITS\n70\n" + std::to_string(insUnits) + "\n";
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const auto& l : lines) {
    // std::to_string keeps six decimals, so 0.075 becomes 0.075000 and anything finer is lost.
    text += "0\nLINE\n8\n0\n62\n7\n10\n" + std::to_string(l[0]) + "\n20\n" + std::to_string(l[1]) + "\n11\n" +
            std::to_string(l[2]) + "\n21\n" + std::to_string(l[3]) + "\n";
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

inline QString WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  // Passing the size keeps embedded zero bytes, as in a binary DWG stub.
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  return path;
}
