// Korvale's metafiles of a sample drawing opened by programs that are not
// Korvale's: Inkscape for EMF, libwmf for WMF. Their pictures must have the
// lines where Korvale's own PNG has them, and the Japanese text must come
// through. A test skips itself when its program is not installed.
#include "output/picture_files.h"
#include "platform/code_page.h"
#include "tools/render_file.h"
#include "tests/file_bytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString kPlan = QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf");
const QString kRoomName = QStringLiteral("事務室（ＲＣ造）");
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The sample drawn black on white in every format, once.
struct Pictures {
  QImage png;
  QByteArray emf;
  QByteArray wmf;
  QPoint roomNameAnchor;  // where the room name's baseline starts
};

const Pictures& Sample() {
  static const Pictures pictures = [] {
    Pictures p;
    RecordingMessageBoxes quiet;
    PreparedDrawing drawing = PrepareDrawingFile(kPlan, quiet);
    RenderRequest request;
    request.width = kWidth;
    request.height = kHeight;
    request.background = 0xFFFFFF;
    request.colourMode = 1;
    const PicturePainter paint = [&](Canvas& canvas) { PaintPreparedDrawing(drawing, request, canvas); };
    p.png = RenderRaster(QSize(kWidth, kHeight), paint, RasterGround::White);
    p.emf = EncodePicture(PictureFormat::Emf, QSize(kWidth, kHeight), paint);
    p.wmf = EncodePicture(PictureFormat::Wmf, QSize(kWidth, kHeight), paint);
    return p;
  }();
  return pictures;
}

QString Program(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

// Runs a reader with a time limit; false with its output when it fails.
bool RunReader(const QString& program, const QStringList& arguments, std::string& output) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(180000);
  if (!finished) process.kill();
  process.waitForFinished();
  output = process.readAll().toStdString();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Dark pixels of a picture laid on white.
struct Ink {
  int width = 0;
  int height = 0;
  std::vector<bool> dark;
  explicit Ink(const QImage& image) : width(image.width()), height(image.height()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    dark.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const QRgb p = argb.pixel(x, y);
        const int alpha = qAlpha(p);
        const int grey = (qGray(p) * alpha + 255 * (255 - alpha)) / 255;
        dark[static_cast<std::size_t>(y * width + x)] = grey < 128;
      }
    }
  }
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dark[static_cast<std::size_t>(y * width + x)];
  }
  QRect box(const QRect& within) const {
    QRect found;
    for (int y = within.top(); y <= within.bottom(); ++y) {
      for (int x = within.left(); x <= within.right(); ++x) {
        if (at(x, y)) found = found.united(QRect(x, y, 1, 1));
      }
    }
    return found;
  }
  // Rows (or columns) crossed by a long straight line: at least `length` dark pixels.
  std::vector<int> lines(bool rows, int length) const {
    std::vector<int> found;
    const int outer = rows ? height : width;
    const int inner = rows ? width : height;
    for (int i = 0; i < outer; ++i) {
      int count = 0;
      for (int j = 0; j < inner; ++j) count += rows ? at(j, i) : at(i, j);
      if (count >= length && (found.empty() || found.back() != i - 1)) found.push_back(i);
    }
    return found;
  }
};

// Every long line of one picture has one within `tolerance` in the other.
void ExpectSameLines(const Ink& korvale, const Ink& reader, int tolerance) {
  for (const bool rows : {true, false}) {
    const std::vector<int> ours = korvale.lines(rows, 120);
    const std::vector<int> theirs = reader.lines(rows, 100);
    EXPECT_GE(ours.size(), 3u);
    for (const int line : ours) {
      const bool matched = std::any_of(theirs.begin(), theirs.end(),
                                       [&](int other) { return std::abs(other - line) <= tolerance; });
      EXPECT_TRUE(matched) << (rows ? "row " : "column ") << line;
    }
  }
}

// Of Korvale's ink outside the texts, the share with reader ink close by.
double CoveredShare(const Ink& korvale, const Ink& reader, const QList<QRect>& textAreas, int reach) {
  int total = 0;
  int covered = 0;
  for (int y = 0; y < korvale.height; ++y) {
    for (int x = 0; x < korvale.width; ++x) {
      if (!korvale.at(x, y)) continue;
      if (std::any_of(textAreas.begin(), textAreas.end(), [&](const QRect& r) { return r.contains(x, y); })) continue;
      ++total;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy) {
        for (int dx = -reach; dx <= reach && !near; ++dx) near = reader.at(x + dx, y + dy);
      }
      covered += near;
    }
  }
  return total == 0 ? 0 : static_cast<double>(covered) / total;
}

// Where the sample's texts lie in a 400 x 300 picture, kept out of the
// comparison of figures: readers set text with their own fonts.
const QList<QRect> kTextAreas = {QRect(40, 35, 200, 60), QRect(160, 262, 80, 16)};
const QRect kRoomNameArea(50, 40, 120, 26);

TEST(InkscapeReadsEmf, LinesAndJapaneseTextWhereKorvaleHasThem) {
  const QString inkscape = Program("inkscape");
  if (inkscape.isEmpty()) GTEST_SKIP() << "inkscape is not installed";
  QTemporaryDir dir;
  const QString emf = dir.filePath(QStringLiteral("plan.emf"));
  WriteFileBytes(emf, Sample().emf);
  std::string output;
  const QString png = dir.filePath(QStringLiteral("plan.png"));
  ASSERT_TRUE(RunReader(inkscape, {QStringLiteral("--export-type=png"), QStringLiteral("--export-filename=") + png, emf},
                  output))
      << output;
  const QImage read(png);
  ASSERT_EQ(read.size(), QSize(kWidth, kHeight));
  const Ink korvale(Sample().png);
  const Ink reader(read);
  ExpectSameLines(korvale, reader, 2);
  EXPECT_GT(CoveredShare(korvale, reader, kTextAreas, 2), 0.9);
  // The room name starts and stands on its baseline where Korvale puts it.
  const QRect ours = korvale.box(kRoomNameArea);
  const QRect theirs = reader.box(kRoomNameArea);
  EXPECT_NEAR(theirs.left(), ours.left(), 3);
  EXPECT_NEAR(theirs.bottom(), ours.bottom(), 3);

  const QString svg = dir.filePath(QStringLiteral("plan.svg"));
  ASSERT_TRUE(RunReader(inkscape,
                  {QStringLiteral("--export-type=svg"), QStringLiteral("--export-plain-svg"),
                   QStringLiteral("--export-filename=") + svg, emf},
                  output))
      << output;
  EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(svg)).contains(kRoomName));
}

TEST(LibwmfReadsWmf, LinesWhereKorvaleHasThem) {
  const QString wmf2gd = Program("wmf2gd");
  if (wmf2gd.isEmpty()) GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
  QTemporaryDir dir;
  const QString wmf = dir.filePath(QStringLiteral("plan.wmf"));
  WriteFileBytes(wmf, Sample().wmf);
  const QString png = dir.filePath(QStringLiteral("plan.png"));
  std::string output;
  ASSERT_TRUE(RunReader(wmf2gd,
                  {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(kWidth),
                   QStringLiteral("--maxheight=%1").arg(kHeight), QStringLiteral("--maxsize"), QStringLiteral("-o"), png,
                   wmf},
                  output))
      << output;
  const QImage read(png);
  ASSERT_EQ(read.size(), QSize(kWidth, kHeight));
  const Ink korvale(Sample().png);
  const Ink reader(read);
  ExpectSameLines(korvale, reader, 2);
  EXPECT_GT(CoveredShare(korvale, reader, kTextAreas, 2), 0.9);
}

TEST(LibwmfReadsWmf, JapaneseTextSurvivesAtItsPlace) {
  const QString wmf2svg = Program("wmf2svg");
  if (wmf2svg.isEmpty()) GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
  QTemporaryDir dir;
  const QString wmf = dir.filePath(QStringLiteral("plan.wmf"));
  WriteFileBytes(wmf, Sample().wmf);
  const QString svg = dir.filePath(QStringLiteral("plan.svg"));
  std::string output;
  ASSERT_TRUE(RunReader(wmf2svg, {QStringLiteral("-o"), svg, wmf}, output)) << output;
  // libwmf hands the text's bytes through as the metafile has them: code page 932.
  const QByteArray bytes = ReadFileBytes(svg);
  const QRegularExpression text(QStringLiteral(
      R"re(<text[^>]*matrix\([^)]*\s([-0-9.]+)\s+([-0-9.]+)\)"\s*>([^<]*)</text>)re"));
  const QString latin = QString::fromLatin1(bytes);
  bool found = false;
  for (auto it = text.globalMatch(latin); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString content = DecodeCp932(m.captured(3).toLatin1().toStdString());
    if (content != kRoomName) continue;
    found = true;
    const Ink korvale(Sample().png);
    const QRect ours = korvale.box(kRoomNameArea);
    EXPECT_NEAR(m.captured(1).toDouble(), ours.left(), 3);
    EXPECT_NEAR(m.captured(2).toDouble(), ours.bottom(), 3);
  }
  EXPECT_TRUE(found) << "no text reads " << kRoomName.toStdString();
}

}  // namespace
