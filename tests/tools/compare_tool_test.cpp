// korvale-compare run as a script runs it: its lines, its exit statuses, its pictures.
#include "compare_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

// A status of -1 stands for a run that did not end normally; it matches none of the statuses 0, 1
// and 2 that the tests expect.
struct ToolRun {
  int status = -1;
  QString out;
  QString err;
};

// Runs the tool to its end, waiting up to a minute, and collects both output channels as UTF-8
// text. A crash is turned into -1, because the exit code means nothing then.
ToolRun Compare(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(KORVALE_COMPARE_EXE), arguments);
  process.waitForFinished(60000);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class CompareTool : public ::testing::Test {
protected:
  // Has to stay above the drawings: members are initialised in the order of their declaration, and
  // each drawing below is written through it.
  DxfFiles files;
  QString first = files.write(Drawing(Concat({Line(0, 0, 100, 0), Circle(50, 40, 10), Text(10, 10, "ROOM 1")})),
                              QStringLiteral("a.dxf"));
  // The same drawing, its records in another order and its line reversed.
  QString same = files.write(Drawing(Concat({Text(10, 10, "ROOM 1"), Circle(50, 40, 10), Line(100, 0, 0, 0)})),
                             QStringLiteral("same.dxf"));
  // Against the first drawing the line lies 5 higher, a circle is added at (80,60) and the text
  // reads differently at the same point. The circle at (50,40) is in both.
  QString second = files.write(Drawing(Concat({Line(0, 5, 100, 5), Circle(50, 40, 10), Circle(80, 60, 5),
                                               Text(10, 10, "ROOM 2")})),
                               QStringLiteral("b.dxf"));
};

TEST_F(CompareTool, SameDrawingsPrintNothingAndExitZero) {
  const ToolRun run = Compare({first, same});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QString());
}

TEST_F(CompareTool, EachChangeIsOneLineAndTheStatusIsOne) {
  const ToolRun run = Compare({first, second});
  EXPECT_EQ(run.status, 1) << run.err.toStdString();
  // A moved line counts as one removed and one added, while a text with new words at its old point
  // is a single change. The circle that both drawings share is not mentioned.
  EXPECT_EQ(run.out, QStringLiteral("removed LINE (0,0)-(100,0) layer 0\n"
                                    "added LINE (0,5)-(100,5) layer 0\n"
                                    "added CIRCLE (80,60) r=5 layer 0\n"
                                    "changed TEXT at (10,10): \"ROOM 1\" -> \"ROOM 2\" layer 0\n"));
}

TEST_F(CompareTool, ErrorsExitTwoAndSayWhy) {
  // The name ends in .dxf but the content does not fit it, so the refusal has to come from reading
  // the file. It is closed before the tool runs so that the bytes are on disk.
  QFile text(files.path(QStringLiteral("notes.dxf")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no drawing here\n");
  text.close();
  const struct {
    QStringList arguments;
    const char* said;
  } cases[] = {
      {{first}, "two drawings"},
      {{first, second, files.path(QStringLiteral("c.dxf"))}, "two drawings"},
      {{first, files.path(QStringLiteral("missing.dxf"))}, "missing.dxf: no such file"},
      {{files.path(QStringLiteral("missing.dxf")), first}, "missing.dxf: no such file"},
      {{first, files.path(QString())}, "not a regular file"},
      {{first, text.fileName()}, "notes.dxf: not a DXF"},
      {{QStringLiteral("--png"), files.path(QStringLiteral("out.jpg")), first, second}, "--png needs a name ending in .png"},
      {{QStringLiteral("--png"), files.path(QStringLiteral("o.png")), QStringLiteral("--pdf"),
        files.path(QStringLiteral("o.pdf")), first, second},
       "one picture at a time"},
      {{QStringLiteral("--size"), QStringLiteral("0x10"), first, second}, "--size"},
      {{QStringLiteral("--png"), files.path(QStringLiteral("no/such/folder/out.png")), first, second}, "cannot write"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Compare(c.arguments);
    // Status 2 keeps a failure apart from 1, which tells a script that the drawings differ.
    EXPECT_EQ(run.status, 2) << c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
  }
}

TEST_F(CompareTool, ThePictureShowsTheChangesInTheirColours) {
  const QString png = files.path(QStringLiteral("compare.png"));
  const ToolRun run = Compare({QStringLiteral("--png"), png, QStringLiteral("--size"), QStringLiteral("400x300"), first, second});
  EXPECT_EQ(run.status, 1) << run.err.toStdString();
  const QImage image(png);
  // Also catches a picture that was not written or cannot be loaded, since a null image has the
  // size 0 x 0.
  ASSERT_EQ(image.size(), QSize(400, 300));
  int red = 0;
  int green = 0;
  int grey = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 100) ++red;
      if (c.green() > 200 && c.red() < 100) ++green;
      // Equal channels from 61 to 119 count as grey, which leaves out black and white as well as
      // lighter greys.
      if (c.red() == c.green() && c.green() == c.blue() && c.red() > 60 && c.red() < 120) ++grey;
    }
  }
  EXPECT_GT(red, 50);    // the line where it was, the old text
  EXPECT_GT(green, 100);  // the line where it is, the new circle, the new text
  EXPECT_GT(grey, 50);   // the circle both have

  const QString pdf = files.path(QStringLiteral("compare.pdf"));
  // Two equal drawings give status 0, and the PDF is still written.
  EXPECT_EQ(Compare({QStringLiteral("--pdf"), pdf, first, same}).status, 0);
  QFile written(pdf);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.read(5).startsWith("%PDF"));
}

}  // namespace
