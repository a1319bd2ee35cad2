// korvale-standin-converter: accepts the command line of the outside DWG
// converter ("in" "out" "ACAD2000" "DXF" "0" "0" "name") and writes a small
// text DXF for the named file into "out": a frame and the source's name and
// version stamp. It lets the conversion path be tried without the real
// program. It refuses anything but that command line.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  if (arguments.size() != 7 || arguments[2] != QLatin1String("ACAD2000") || arguments[3] != QLatin1String("DXF")) {
    std::fprintf(stderr, "usage: korvale-standin-converter IN OUT ACAD2000 DXF 0 0 NAME\n");
    return 2;
  }
  const QString source = arguments[0] + QLatin1Char('/') + arguments[6];
  QFile input(source);
  if (!input.open(QIODevice::ReadOnly)) return 1;
  const QByteArray stamp = input.read(6);
  const QString target = arguments[1] + QLatin1Char('/') + QFileInfo(source).completeBaseName() + QStringLiteral(".dxf");
  QFile output(target);
  if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  QByteArray dxf;
  const auto pair = [&dxf](int code, const QByteArray& value) {
    dxf += QByteArray::number(code) + "\n" + value + "\n";
  };
  pair(0, "SECTION");
  pair(2, "HEADER");
  pair(9, "$ACADVER");
  pair(1, "AC1015");
  pair(0, "ENDSEC");
  pair(0, "SECTION");
  pair(2, "ENTITIES");
  const char* const frame[][4] = {{"0", "0", "100", "0"}, {"100", "0", "100", "50"}, {"100", "50", "0", "50"}, {"0", "50", "0", "0"}};
  for (const auto& line : frame) {
    pair(0, "LINE");
    pair(8, "0");
    pair(10, line[0]);
    pair(20, line[1]);
    pair(11, line[2]);
    pair(21, line[3]);
  }
  pair(0, "TEXT");
  pair(8, "0");
  pair(10, "5");
  pair(20, "20");
  pair(40, "5");
  pair(1, "converted " + stamp);
  pair(0, "ENDSEC");
  pair(0, "EOF");
  output.write(dxf);
  return 0;
}
