#include "model/jww_figures.h"

#include "model/array_growth.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kNoClass = -1;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// The smallest object: its two-byte tag.
constexpr qint64 kMinimumObjectBytes = 2;
// Arrow and marker points (pen style 100) carry a code, an angle and a size.
constexpr int kMarkerPointStyle = 100;
// Solids of this pen carry their own screen colour.
constexpr int kOwnColourPen = 10;
// Solids of line type 101 and up are round: a disc, a sector, a ring.
constexpr int kFirstRoundSolid = 101;

// Where Jw_cad keeps texts that are settings, not drawing.
constexpr double kSettingsY = -1000;
// Jw_cad marks a block drawn from a figure file with this after its name.
constexpr QLatin1StringView kFigureFileMark("@@SfigorgFlag@@");

bool AllFinite(const double* values, int count) {
  return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

TAcadPoint Point(double x, double y) { return {x, y, 0}; }
double X(const TAcadPoint& p) { return static_cast<double>(p.x); }
double Y(const TAcadPoint& p) { return static_cast<double>(p.y); }

// The class a CArchive class name stands for; false for one no drawing holds.
template <class FigureClass>
bool ClassOfName(const QByteArray& name, FigureClass& figureClass) {
  struct Entry {
    const char* name;
    FigureClass figureClass;
  };
  static const Entry kClasses[] = {
      {"CDataSen", FigureClass::Line},        {"CDataEnko", FigureClass::Round},
      {"CDataTen", FigureClass::Point},       {"CDataMoji", FigureClass::Text},
      {"CDataSolid", FigureClass::Solid},     {"CDataSunpou", FigureClass::Dimension},
      {"CDataBlock", FigureClass::BlockReference}, {"CDataList", FigureClass::BlockDefinition},
  };
  for (const Entry& entry : kClasses) {
    if (name == entry.name) {
      figureClass = entry.figureClass;
      return true;
    }
  }
  return false;
}

// Points around an ellipse (radius `r` across, `r * flat` up, turned by
// `tilt`) from parameter `start` through `sweep`, at most 5 degrees apart.
QList<TLwpVer> EllipseRing(double cx, double cy, double r, double flat, double tilt, double start, double sweep) {
  QList<TLwpVer> ring;
  const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (kTwoPi / 72))), 2, 72);
  const double c = std::cos(tilt);
  const double s = std::sin(tilt);
  for (int k = 0; k <= steps; ++k) {
    const double t = start + sweep * k / steps;
    const double x = r * std::cos(t);
    const double y = r * flat * std::sin(t);
    TLwpVer vertex;
    vertex.code10 = Point(cx + x * c - y * s, cy + x * s + y * c);
    ring.push_back(vertex);
  }
  return ring;
}

QString LayerKey(int group, int layer) {
  return QString::number(group, 16).toUpper() + QLatin1Char('-') + QString::number(layer, 16).toUpper();
}

}  // namespace

JwwFigureReader::JwwFigureReader(JwwArchive& archive, const JwwHeader& header, DrawingModel& model)
    : a_(archive), header_(header), model_(model), pens_(header), map_{kNoClass} {
  // A stored name names its layer where no other layer has it and it reads
  // as no layer key; otherwise the key comes first.
  QHash<QString, int> uses;
  QSet<QString> keys;
  for (int g = 0; g < 16; ++g) {
    for (int l = 0; l < 16; ++l) {
      keys.insert(LayerKey(g, l));
      const QString name = header.layerName[g][l].trimmed();
      if (!name.isEmpty()) ++uses[name];
    }
  }
  for (int g = 0; g < 16; ++g) {
    for (int l = 0; l < 16; ++l) {
      const QString key = LayerKey(g, l);
      const QString name = header.layerName[g][l].trimmed();
      SharedName& shown = layerNames_[static_cast<std::size_t>(g * 16 + l)];
      if (name.isEmpty()) {
        shown = key;
      } else if (uses.value(name) == 1 && !keys.contains(name) && name != kLayerZero) {
        shown = name;
      } else {
        shown = key + QLatin1Char(' ') + name;
      }
    }
  }
}

bool JwwFigureReader::readTag(FigureClass& figureClass) {
  const qint64 start = a_.position();
  const auto fail = [&] {
    a_.seek(start);
    a_.stop();
  };
  const std::uint16_t tag = a_.word();
  if (tag == 0) return false;
  std::int64_t classSlot = -1;
  std::int64_t objectSlot = -1;
  if (tag == 0xFFFF) {
    a_.word();  // schema
    const std::uint16_t length = a_.word();
    if (length > 64) fail();
    a_.skip(length);
    const QByteArray name = a_.bytes().mid(a_.position() - length, length);
    FigureClass known{};
    if (!ClassOfName(name, known)) {
      a_.seek(start);
      a_.setPart(QString::fromLatin1(name));
      a_.stop();
    }
    classes_.push_back(known);
    map_.push_back(static_cast<int>(classes_.size() - 1));
    classSlot = static_cast<std::int64_t>(map_.size() - 1);
  } else if (tag == 0x7FFF) {
    const std::uint32_t big = a_.dword();
    if (big & 0x80000000u) {
      classSlot = big & 0x7FFFFFFFu;
    } else {
      objectSlot = big;
    }
  } else if (tag & 0x8000) {
    classSlot = tag & 0x7FFF;
  } else {
    objectSlot = tag;
  }
  const auto mapSize = static_cast<std::int64_t>(map_.size());
  if (objectSlot >= 0) {
    // The same object again: it was read and placed already.
    if (objectSlot >= mapSize || map_[static_cast<std::size_t>(objectSlot)] != kNoClass) fail();
    return false;
  }
  if (classSlot >= mapSize || map_[static_cast<std::size_t>(classSlot)] == kNoClass) fail();
  figureClass = classes_[static_cast<std::size_t>(map_[static_cast<std::size_t>(classSlot)])];
  map_.push_back(kNoClass);
  return true;
}

JwwFigureReader::Base JwwFigureReader::readBase() {
  Base base;
  a_.dword();  // the curve attribute
  base.lineType = a_.byte();
  base.pen = a_.word();
  if (header_.version >= 351) a_.word();  // the pen width
  const int layer = a_.word() & 15;
  const int group = a_.word() & 15;
  a_.word();  // flags
  base.layer = group * 16 + layer;
  return base;
}

template <class Record>
Record& JwwFigureReader::append(DynArray<Record>& entities, DynArray<Record>& blocks, const Place& place,
                                const Base& base) {
  Record& record = AppendRecord(place.inBlock ? blocks : entities);
  record.bname = place.blockName;
  record.layer = layerNames_[static_cast<std::size_t>(base.layer)];
  layerUsed_[static_cast<std::size_t>(base.layer)] = true;
  record.color = pens_.colourOf(base.pen);
  if constexpr (requires { record.ltype; }) record.ltype = JwwPens::linetypeOf(base.lineType);
  return record;
}

void JwwFigureReader::readFigureList() {
  const QString part = QStringLiteral("figures");
  a_.setPart(part);
  const std::uint32_t count = a_.count(kMinimumObjectBytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    a_.setPart(part);
    readFigure(Place{}, 0);
  }
}

void JwwFigureReader::readBlockDefinitions() {
  const QString part = QStringLiteral("blocks");
  a_.setPart(part);
  // Drawings of versions before blocks end with their figures; one that
  // refers to blocks was cut short.
  if (a_.remaining() == 0 && references_.empty()) return;
  const std::uint32_t count = a_.count(kMinimumObjectBytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    a_.setPart(part);
    readFigure(Place{}, 0);
  }
}

void JwwFigureReader::readFigure(const Place& place, int depth) {
  FigureClass figureClass{};
  if (!readTag(figureClass)) return;
  switch (figureClass) {
    case FigureClass::Line: a_.setPart(QStringLiteral("CDataSen")); break;
    case FigureClass::Round: a_.setPart(QStringLiteral("CDataEnko")); break;
    case FigureClass::Point: a_.setPart(QStringLiteral("CDataTen")); break;
    case FigureClass::Text: a_.setPart(QStringLiteral("CDataMoji")); break;
    case FigureClass::Solid: a_.setPart(QStringLiteral("CDataSolid")); break;
    case FigureClass::Dimension: a_.setPart(QStringLiteral("CDataSunpou")); break;
    case FigureClass::BlockReference: a_.setPart(QStringLiteral("CDataBlock")); break;
    case FigureClass::BlockDefinition: a_.setPart(QStringLiteral("CDataList")); break;
  }
  const Base base = readBase();
  switch (figureClass) {
    case FigureClass::Line: readLine(place, base); return;
    case FigureClass::Round: readRound(place, base); return;
    case FigureClass::Point: readPoint(place, base); return;
    case FigureClass::Text: readText(place, base); return;
    case FigureClass::Solid: readSolid(place, base); return;
    case FigureClass::Dimension: readDimension(place, base); return;
    case FigureClass::BlockReference: readBlockReference(place, base); return;
    case FigureClass::BlockDefinition: readBlockDefinition(base, depth); return;
  }
}

void JwwFigureReader::readLine(const Place& place, const Base& base) {
  double v[4];
  for (double& value : v) value = a_.real();
  if (!AllFinite(v, 4)) return;
  TAcadLineBlk& line = append(model_.EntLineAry, model_.BlkLineAry, place, base);
  line.st = Point(v[0], v[1]);
  line.ed = Point(v[2], v[3]);
}

void JwwFigureReader::readRound(const Place& place, const Base& base) {
  // Centre, radius, start angle, sweep, tilt (radians) and flatness; then
  // whether it is whole.
  double v[7];
  for (double& value : v) value = a_.real();
  const bool full = a_.dword() != 0;
  if (!AllFinite(v, 7) || !(v[2] > 0)) return;
  const bool whole = full || std::fabs(v[4]) >= kTwoPi - 1e-9;
  if (std::fabs(v[6] - 1) > 1e-9) {
    addEllipse(place, base, v, whole);
    return;
  }
  if (whole) {
    TCircleBlk& circle = append(model_.EntCircleAry, model_.BlkCircleAry, place, base);
    circle.center = Point(v[0], v[1]);
    circle.hankei = v[2];
    return;
  }
  double start = v[3] + v[5];
  double sweep = v[4];
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  TArcBlk& arc = append(model_.EntArcAry, model_.BlkArcAry, place, base);
  arc.center = Point(v[0], v[1]);
  arc.hankei = v[2];
  arc.st = std::remainder(start * kDegreesPerRadian, 360.0);
  arc.ed = arc.st + sweep * kDegreesPerRadian;
}

void JwwFigureReader::addEllipse(const Place& place, const Base& base, const double (&v)[7], bool full) {
  const double radius = v[2];
  const double flat = std::fabs(v[6]);
  double tilt = v[5];
  double start = full ? 0 : v[3];
  double sweep = full ? kTwoPi : v[4];
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  double major = radius;
  double ratio = flat;
  if (flat > 1) {
    // The long axis runs up: it becomes the major axis, a quarter turn on.
    major = radius * flat;
    ratio = 1 / flat;
    tilt += std::numbers::pi / 2;
    start -= std::numbers::pi / 2;
  }
  if (!std::isfinite(major)) return;
  TEllipseBlk& ellipse = append(model_.EntEllipseAry, model_.BlkEllipseAry, place, base);
  ellipse.center = Point(v[0], v[1]);
  ellipse.endpoint = Point(major * std::cos(tilt), major * std::sin(tilt));
  ellipse.henpei = ratio;
  ellipse.kaisi = start;
  ellipse.owari = start + sweep;
}

void JwwFigureReader::readPoint(const Place& place, const Base& base) {
  const double x = a_.real();
  const double y = a_.real();
  const bool temporary = a_.dword() != 0;
  if (base.lineType == kMarkerPointStyle) {
    a_.dword();
    a_.skipReals(2);
  }
  // Temporary points guide drawing and are never printed.
  if (temporary || !std::isfinite(x) || !std::isfinite(y)) return;
  TPointBlk& point = append(model_.EntPointAry, model_.BlkPointAry, place, base);
  point.pt = Point(x, y);
}

void JwwFigureReader::readText(const Place& place, const Base& base) {
  // Start and end, the text kind, width and height of a character, spacing,
  // angle (degrees), the font's name and the text.
  double ends[4];
  for (double& value : ends) value = a_.real();
  a_.dword();
  const double width = a_.real();
  const double height = a_.real();
  a_.real();
  const double angle = a_.real();
  a_.string();
  const QString text = a_.string();
  // "^@BM" texts name pictures laid on the drawing; Jw_cad keeps its own
  // settings as texts that start and end at (0, -1000).
  if (text.isEmpty() || text.startsWith(QLatin1String("^@BM"))) return;
  if (ends[0] == 0 && ends[1] == kSettingsY && ends[2] == 0 && ends[3] == kSettingsY) return;
  const double numbers[] = {ends[0], ends[1], width, height, angle};
  if (!AllFinite(numbers, 5)) return;
  TTextBlk& record = append(model_.EntTextAry, model_.BlkTextAry, place, base);
  record.str = text;
  record.pt10 = Point(ends[0], ends[1]);
  record.code40 = height;
  record.code41 = height > 0 && width > 0 ? width / height : 1.0;
  record.code50 = angle;
}

void JwwFigureReader::readSolid(const Place& place, const Base& base) {
  double v[8];
  for (double& value : v) value = a_.real();
  const std::int16_t colour =
      base.pen == kOwnColourPen ? NearestColourNumber(a_.dword()) : pens_.colourOf(base.pen);
  if (!AllFinite(v, 8)) return;
  if (base.lineType >= kFirstRoundSolid) {
    addCircleSolid(place, base, v, colour);
    return;
  }
  // Stored as the first corner, the fourth, the second and the third; a DXF
  // solid's third and fourth corners are drawn crosswise.
  TSolidBlk& solid = append(model_.EntSolidAry, model_.BlkSolidAry, place, base);
  solid.color = colour;
  solid.p1 = Point(v[0], v[1]);
  solid.p2 = Point(v[4], v[5]);
  solid.p3 = Point(v[2], v[3]);
  solid.p4 = Point(v[6], v[7]);
}

void JwwFigureReader::addCircleSolid(const Place& place, const Base& base, const double (&v)[8],
                                     std::int16_t colour) {
  // Centre, radius, flatness, tilt, start, sweep, and a last value that says
  // which part of the circle is filled (or the inner radius of a ring).
  const double cx = v[0];
  const double cy = v[1];
  const double r = v[2];
  const double flat = v[3] != 0 ? v[3] : 1;
  const double tilt = v[4];
  const double kind = v[7];
  const bool whole = std::fabs(v[6]) >= kTwoPi - 1e-9 || v[6] == 0;
  const double start = whole ? 0 : v[5];
  const double sweep = whole ? kTwoPi : std::clamp(v[6], -kTwoPi, kTwoPi);
  if (!(r > 0)) return;
  QList<QList<TLwpVer>> loops;
  const int type = base.lineType;
  if ((type == 105 || type == 106) && kind > 0) {
    QList<TLwpVer> outer = EllipseRing(cx, cy, r, flat, tilt, start, sweep);
    QList<TLwpVer> inner = EllipseRing(cx, cy, kind, flat, tilt, start, sweep);
    if (whole) {
      loops = {outer, inner};
    } else {
      std::reverse(inner.begin(), inner.end());
      loops = {outer + inner};
    }
  } else {
    QList<TLwpVer> ring = EllipseRing(cx, cy, r, flat, tilt, start, sweep);
    if (type == kFirstRoundSolid && kind == 0 && !whole) {
      TLwpVer centre;
      centre.code10 = Point(cx, cy);
      ring.prepend(centre);
    }
    loops = {ring};
  }
  // Radii beyond any drawing put points at infinity.
  for (const QList<TLwpVer>& loop : loops) {
    for (const TLwpVer& vertex : loop) {
      if (!std::isfinite(X(vertex.code10)) || !std::isfinite(Y(vertex.code10))) return;
    }
  }
  THatchBlk& hatch = append(model_.EntHatchAry, model_.BlkHatchAry, place, base);
  hatch.color = colour;
  hatch.solid = true;
  hatch.loops = std::move(loops);
}

void JwwFigureReader::readDimension(const Place& place, const Base&) {
  // Its line and its text, each with a figure's own start; from version 4.20
  // also the SXF mode, two extension lines and four end points.
  readLine(place, readBase());
  readText(place, readBase());
  if (header_.version < 420) return;
  a_.word();
  for (int i = 0; i < 2; ++i) {
    const Base line = readBase();
    double v[4];
    for (double& value : v) value = a_.real();
    if (!AllFinite(v, 4) || (v[0] == v[2] && v[1] == v[3])) continue;
    TAcadLineBlk& record = append(model_.EntLineAry, model_.BlkLineAry, place, line);
    record.st = Point(v[0], v[1]);
    record.ed = Point(v[2], v[3]);
  }
  for (int i = 0; i < 4; ++i) {
    const Base point = readBase();
    a_.skipReals(2);
    a_.dword();
    if (point.lineType == kMarkerPointStyle) {
      a_.dword();
      a_.skipReals(2);
    }
  }
}

void JwwFigureReader::readBlockReference(const Place& place, const Base& base) {
  double v[5];  // position, scale across and up, rotation (radians)
  for (double& value : v) value = a_.real();
  const std::uint32_t number = a_.dword();
  if (!AllFinite(v, 5)) return;
  DynArray<TInsertBlk>& inserts =
      place.inBlock ? model_.BlockAry[place.blockIndex].InsertAry : model_.EntInsertAry;
  TInsertBlk& reference = AppendRecord(inserts);
  reference.layer = layerNames_[static_cast<std::size_t>(base.layer)];
  layerUsed_[static_cast<std::size_t>(base.layer)] = true;
  reference.color = pens_.colourOf(base.pen);
  reference.base = Point(v[0], v[1]);
  reference.scale = {v[2], v[3], 1};
  reference.rotate = v[4] * kDegreesPerRadian;
  references_.push_back({place.inBlock ? place.blockIndex : -1, inserts.size() - 1, number});
}

int JwwFigureReader::timeSize() {
  if (timeSize_ != 0) return timeSize_;
  // The time a block was made is four bytes (as every drawing at hand has it)
  // or eight, as the compiler of the writing Jw_cad had it: eight only where
  // a name, a count and a figure (or nothing) follow those but not four.
  const QByteArray& bytes = a_.bytes();
  const auto fits = [&](qint64 size) {
    qint64 at = a_.position() + size;
    if (at >= bytes.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    qint64 length = p[at];
    qint64 unit = 1;
    at += 1;
    if (length == 0xFF) {
      std::uint16_t word = 0;
      if (!a_.peekWord(at, word)) return false;
      at += 2;
      length = word;
      if (word == 0xFFFE) {
        unit = 2;
        if (at >= bytes.size()) return false;
        length = p[at];
        at += 1;
      }
    }
    at += length * unit;
    std::uint16_t count = 0;
    if (!a_.peekWord(at, count)) return false;
    if (count == 0) return true;
    std::uint16_t tag = 0;
    if (!a_.peekWord(at + 2, tag)) return false;
    return tag == 0xFFFF || tag == 0x7FFF || ((tag & 0x8000) && (tag & 0x7FFF) < map_.size());
  };
  timeSize_ = !fits(4) && fits(8) ? 8 : 4;
  return timeSize_;
}

QString JwwFigureReader::blockNameFor(std::uint32_t number, const QString& storedName) {
  const qsizetype mark = storedName.indexOf(kFigureFileMark);
  const QString stored = mark >= 0 ? storedName.left(mark) : storedName;
  QString name = stored.isEmpty() ? QStringLiteral("#%1").arg(number) : stored;
  for (const TBlockBlk& block : model_.BlockAry) {
    if (block.name == name) {
      name = stored + QStringLiteral("#%1").arg(number);
      break;
    }
  }
  blockNames_.insert(number, name);
  return name;
}

void JwwFigureReader::readBlockDefinition(const Base& base, int depth) {
  if (depth >= kMaxBlockDepth) a_.stop();
  const std::uint32_t number = a_.dword();
  a_.dword();  // how often it is referenced
  a_.skip(timeSize());
  const QString stored = a_.string();
  const std::uint32_t count = a_.count(kMinimumObjectBytes);
  TBlockBlk& block = AppendRecord(model_.BlockAry);
  block.name = blockNameFor(number, stored);
  block.layer = layerNames_[static_cast<std::size_t>(base.layer)];
  Place inside{true, block.name, model_.BlockAry.size() - 1};
  for (std::uint32_t i = 0; i < count; ++i) {
    a_.setPart(QStringLiteral("CDataList"));
    readFigure(inside, depth + 1);
  }
}

void JwwFigureReader::finish() {
  for (const PendingReference& pending : references_) {
    DynArray<TInsertBlk>& inserts =
        pending.blockIndex < 0 ? model_.EntInsertAry : model_.BlockAry[pending.blockIndex].InsertAry;
    if (pending.index >= inserts.size()) continue;
    inserts[pending.index].name = blockNames_.value(pending.number, QStringLiteral("#%1").arg(pending.number));
  }
  for (int g = 0; g < 16; ++g) {
    for (int l = 0; l < 16; ++l) {
      const auto index = static_cast<std::size_t>(g * 16 + l);
      if (!layerUsed_[index]) continue;
      TLayer layer;
      layer.Name = layerNames_[index];
      layer.visible = header_.groupState[g] != 0 && header_.layerState[g][l] != 0;
      if (!layer.visible) layer.color = -kColorWhite;
      model_.LayerAry.push_back(std::move(layer));
    }
  }
}
