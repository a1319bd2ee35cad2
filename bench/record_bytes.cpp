// Where an opened drawing's memory goes: the record arrays after reading and
// after preparation, each as its count times its record size, and the
// process's resident size at each step. KORVALE_BENCH_DXF or the first
// argument names the drawing.
#include "model/dxf_reader.h"
#include "render/decomposition.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Linux reports VmRSS in kB, hence the division by 1024. Returns 0 when the status file or that
// line is absent.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // stod skips the blanks after the colon and stops at the unit, so "VmRSS:  204800 kB" gives
    // 200.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// Returns the MiB so that the caller can sum them; an empty array prints no row and adds 0. It
// uses the count, not the capacity: 1000000 records of 96 bytes show as 91.6 MiB.
template <class Array>
double Show(const char* name, const Array& records) {
  if (records.isEmpty()) return 0;
  const double megabytes = static_cast<double>(records.size()) * sizeof(records[0]) / 1048576.0;
  std::printf("  %-14s %9lld x %4zu B = %7.1f MiB\n", name, static_cast<long long>(records.size()), sizeof(records[0]),
              megabytes);
  return megabytes;
}

double ShowArrays(const DrawingModel& m) {
  double total = 0;
// The stringized name labels the row, so label and array cannot drift apart.
#define KORVALE_SHOW(array) total += Show(#array, m.array)
  KORVALE_SHOW(EntLineAry);
  KORVALE_SHOW(EntCircleAry);
  KORVALE_SHOW(EntArcAry);
  KORVALE_SHOW(EntTextAry);
  KORVALE_SHOW(EntSolidAry);
  KORVALE_SHOW(EntEllipseAry);
  KORVALE_SHOW(EntLwpAry);
  KORVALE_SHOW(EntLwpVerAry);
  KORVALE_SHOW(EntInsertAry);
  KORVALE_SHOW(EntSplineAry);
  KORVALE_SHOW(EntHatchAry);
  KORVALE_SHOW(EntFillAry);
#undef KORVALE_SHOW
  std::printf("  %-14s %36.1f MiB\n", "records", total);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  // The argument wins over the environment variable.
  const char* path = argc > 1 ? argv[1] : std::getenv("KORVALE_BENCH_DXF");
  if (!path) {
    std::fprintf(stderr, "usage: korvale_record_bytes DRAWING.dxf (or set KORVALE_BENCH_DXF)\n");
    return 2;
  }
  StderrMessageBoxes messages;
  DrawingModel model;
  QString error;
  QString version;
  std::printf("started: %.1f MiB resident\n", ResidentMegabytes());
  ReadDxf(model, QString::fromLocal8Bit(path), nullptr, messages, WindowParent::None, error, TextEncoding::AnsiCodePage,
          version);
  std::printf("read: %.1f MiB resident\n", ResidentMegabytes());
  ShowArrays(model);
  // Works on the same model in place, so the listing above must run first to show the arrays as
  // read.
  PrepareModel(model);
  std::printf("prepared: %.1f MiB resident\n", ResidentMegabytes());
  ShowArrays(model);
  long long rings = 0;
  long long points = 0;
  // A record's sizeof is fixed whatever its number of points, so the points are counted here on
  // their own.
  for (const TFillBlk& fill : model.EntFillAry) {
    rings += fill.rings.size();
    points += fill.rings.pointCount();
  }
  std::printf("  fill rings %lld with %lld points (%.1f MiB of points)\n", rings, points,
              static_cast<double>(points) * sizeof(TAcadPoint) / 1048576.0);
  std::printf("  names held: %lld\n", static_cast<long long>(SharedName::heldTexts()));
  return 0;
}
