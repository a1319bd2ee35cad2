#include "model/proxy_graphics.h"

#include "model/array_growth.h"
#include "model/dxf_numbers.h"
#include "model/dxf_read_state.h"
#include "model/layer_colour.h"
#include "platform/code_page.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A proxy's picture takes a few kilobytes; one that claims more than this is
// not a picture.
constexpr qsizetype kMostGraphicsBytes = 64 * 1024 * 1024;
// Nested placements deeper than this are garbage.
constexpr qsizetype kMostPlacements = 64;
// Chords of a whole circle where a circle cannot stay one (tilted, or placed
// by a matrix that may distort it).
constexpr int kCircleChords = 72;

enum Command : quint32 {
  kCircle = 2,
  kCircle3Points = 3,
  kArc = 4,
  kArc3Points = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kText2 = 11,
  kColour = 14,
  kLayer = 16,
  kFill = 20,
  kTrueColour = 22,
  kPushMatrix = 29,
  kPushMatrix2 = 30,
  kPopMatrix = 31,
  kPolylineWithNormal = 32,
  kLwPolyline = 33,
  kUnicodeText = 36,
  kUnicodeText2 = 38,
};

struct Vec {
  double x = 0;
  double y = 0;
  double z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
bool Finite(Vec a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
Vec Unit(Vec a, Vec fallback) {
  const double length = Length(a);
  return length > 1e-12 && std::isfinite(length) ? (1 / length) * a : fallback;
}
TAcadPoint ToPoint(Vec a) { return {a.x, a.y, a.z}; }
// A normal along the z axis, either way: the plane is the drawing's own.
bool AlongZ(Vec n) { return std::fabs(n.x) < 1e-9 && std::fabs(n.y) < 1e-9; }

// Little-endian values of one command, each read only when its bytes are
// there; a read past the end spoils the reader (ok() is false from then on).
class Bytes {
public:
  Bytes(const char* data, qsizetype size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  qsizetype left() const { return ok_ ? size_ - pos_ : 0; }
  // Whether `count` items of at least `each` bytes can still follow.
  bool holds(qint64 count, qsizetype each) const { return ok_ && count >= 0 && count <= left() / each; }
  const char* here() const { return data_ + pos_; }
  void skip(qsizetype n) {
    if (need(n)) pos_ += n;
  }
  quint32 u32() {
    if (!need(4)) return 0;
    const quint32 v = qFromLittleEndian<quint32>(data_ + pos_);
    pos_ += 4;
    return v;
  }
  qint32 i32() { return static_cast<qint32>(u32()); }
  double f64() {
    if (!need(8)) return 0;
    const quint64 bits = qFromLittleEndian<quint64>(data_ + pos_);
    pos_ += 8;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  Vec point() {
    Vec p;
    p.x = f64();
    p.y = f64();
    p.z = f64();
    return p;
  }
  // A string ended by a zero (two zero bytes when `wide`, UTF-16), then
  // padding to four bytes. Narrow strings are UTF-8 where they are well
  // formed, else the code page of Japanese drawings.
  QString string(bool wide) {
    if (!ok_) return {};
    const qsizetype step = wide ? 2 : 1;
    qsizetype end = pos_;
    while (end + step <= size_ && (data_[end] != 0 || (wide && data_[end + 1] != 0))) end += step;
    if (end + step > size_) {
      ok_ = false;
      return {};
    }
    QString text;
    if (wide) {
      for (qsizetype i = pos_; i < end; i += 2) text += QChar(qFromLittleEndian<quint16>(data_ + i));
    } else {
      const std::string_view bytes(data_ + pos_, static_cast<std::size_t>(end - pos_));
      text = IsWellFormedUtf8(bytes) ? DecodeUtf8(bytes) : DecodeCp932(bytes);
    }
    pos_ = std::min(size_, (end + step + 3) & ~qsizetype{3});
    return text;
  }

private:
  bool need(qsizetype n) {
    if (!ok_ || n < 0 || size_ - pos_ < n) ok_ = false;
    return ok_;
  }

  const char* data_;
  qsizetype size_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

// The bit-coded values of a DWG object, as an LWPOLYLINE command holds them:
// most significant bit first, multi-byte values little-endian.
class Bits {
public:
  Bits(const char* data, qsizetype size) : data_(reinterpret_cast<const unsigned char*>(data)), bitCount_(size * 8) {}
  bool ok() const { return ok_; }
  qint64 bitsLeft() const { return ok_ ? bitCount_ - at_ : 0; }
  unsigned bits(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      if (at_ >= bitCount_) {
        ok_ = false;
        return 0;
      }
      v = (v << 1) | ((data_[at_ >> 3] >> (7 - (at_ & 7))) & 1u);
      ++at_;
    }
    return v;
  }
  unsigned char byte() { return static_cast<unsigned char>(bits(8)); }
  quint64 raw(int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<quint64>(byte()) << (8 * i);
    return v;
  }
  double rawDouble() { return ToDouble(raw(8)); }
  int bitShort() {
    switch (bits(2)) {
      case 0: return static_cast<qint16>(raw(2));
      case 1: return byte();
      case 2: return 0;
      default: return 256;
    }
  }
  qint64 bitLong() {
    switch (bits(2)) {
      case 0: return static_cast<qint32>(raw(4));
      case 1: return byte();
      case 2: return 0;
      default: ok_ = false; return 0;  // not a code a writer uses
    }
  }
  double bitDouble() {
    switch (bits(2)) {
      case 0: return rawDouble();
      case 1: return 1.0;
      case 2: return 0.0;
      default: ok_ = false; return 0;
    }
  }
  // A double written as the bytes that differ from `previous`.
  double defaulted(double previous) {
    quint64 v = 0;
    std::memcpy(&v, &previous, sizeof v);
    switch (bits(2)) {
      case 0: return previous;
      case 1: return ToDouble((v & ~quint64{0xFFFFFFFF}) | raw(4));
      case 2: {
        const quint64 high = raw(2);
        const quint64 low = raw(4);
        return ToDouble((v & 0xFFFF000000000000ull) | (high << 32) | low);
      }
      default: return rawDouble();
    }
  }

private:
  static double ToDouble(quint64 bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

  const unsigned char* data_;
  qint64 bitCount_;
  qint64 at_ = 0;
  bool ok_ = true;
};

// An affine placement of the stream's coordinates (rows of x', y', z').
struct Placement {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  Vec point(Vec p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  Vec vector(Vec v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  // `inner` first, then this.
  Placement after(const Placement& inner) const {
    Placement r;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 4; ++j) {
        r.m[i][j] = m[i][0] * inner.m[0][j] + m[i][1] * inner.m[1][j] + m[i][2] * inner.m[2][j] + (j == 3 ? m[i][3] : 0);
      }
    }
    return r;
  }
  bool mirrorsPlan() const { return m[0][0] * m[1][1] - m[0][1] * m[1][0] < 0; }
};

// Turns the commands of one proxy into records of its context's arrays.
class ProxyPainter {
public:
  ProxyPainter(DrawingModel& m, const TProxyBlk& source, bool inBlock)
      : m_(m), source_(source), inBlock_(inBlock), layer_(source.layer) {}

  void paint(const QByteArray& graphics) {
    Bytes header(graphics.constData(), graphics.size());
    const quint32 total = header.u32();
    header.u32();  // the command count: the sizes tell where the commands end
    if (!header.ok() || total < 8) return;
    const qsizetype end = std::min<qsizetype>(graphics.size(), total);
    qsizetype at = 8;
    while (end - at >= 8) {
      const quint32 size = qFromLittleEndian<quint32>(graphics.constData() + at);
      const quint32 type = qFromLittleEndian<quint32>(graphics.constData() + at + 4);
      if (size < 8 || size > static_cast<quint64>(end - at)) return;  // the stream is broken from here on
      Bytes data(graphics.constData() + at + 8, size - 8);
      command(type, data);
      at += size;
    }
  }

private:
  void command(quint32 type, Bytes& d) {
    switch (type) {
      case kCircle: {
        const Vec centre = d.point();
        const double radius = d.f64();
        const Vec normal = d.point();
        if (d.ok()) circle(centre, radius, normal);
        return;
      }
      case kCircle3Points:
      case kArc3Points: {
        const Vec p1 = d.point();
        const Vec p2 = d.point();
        const Vec p3 = d.point();
        if (d.ok()) arcThrough(p1, p2, p3, type == kCircle3Points);
        return;
      }
      case kArc: {
        const Vec centre = d.point();
        const double radius = d.f64();
        const Vec normal = d.point();
        const Vec start = d.point();
        const double sweep = d.f64();
        if (d.ok()) arc(centre, radius, normal, start, sweep);
        return;
      }
      case kPolyline:
      case kPolygon:
      case kPolylineWithNormal: {
        const qint64 count = d.u32();
        if (!d.holds(count, 24)) return;
        QList<Vec> points;
        points.reserve(count);
        for (qint64 i = 0; i < count; ++i) points.push_back(d.point());
        polyline(points, type == kPolygon);
        return;
      }
      case kMesh: mesh(d); return;
      case kShell: shell(d); return;
      case kText:
      case kUnicodeText: {
        const Vec at = d.point();
        const Vec normal = d.point();
        const Vec direction = d.point();
        const double height = d.f64();
        const double widthFactor = d.f64();
        d.f64();  // oblique angle
        const QString text = d.string(type == kUnicodeText);
        if (d.ok()) this->text(text, at, normal, direction, height, widthFactor, 0);
        return;
      }
      case kText2:
      case kUnicodeText2: {
        const Vec at = d.point();
        const Vec normal = d.point();
        const Vec direction = d.point();
        const QString text = d.string(type == kUnicodeText2);
        d.u32();  // length, or -1 for a string ended by a zero
        d.u32();  // raw: whether %% codes are left as they are
        const double height = d.f64();
        const double widthFactor = d.f64();
        d.f64();  // oblique angle
        d.f64();  // tracking
        const bool backward = d.u32() != 0;
        const bool upsideDown = d.u32() != 0;
        const int flags = (backward ? 2 : 0) | (upsideDown ? 4 : 0);
        if (d.ok()) this->text(text, at, normal, direction, height, widthFactor, flags);
        return;
      }
      case kColour: {
        const quint32 index = d.u32();
        if (d.ok() && index <= 256) colour_ = static_cast<std::int16_t>(index);
        return;
      }
      case kTrueColour: {
        const quint32 value = d.u32();
        if (!d.ok()) return;
        // The top byte says how the colour is given: by layer, by block,
        // as a colour index (low byte); a true colour keeps what was set.
        switch (value >> 24) {
          case 0xC0: colour_ = kColorByLayer; return;
          case 0xC1: colour_ = kColorByBlock; return;
          case 0xC3: colour_ = static_cast<std::int16_t>(value & 0xFF); return;
          default: return;
        }
      }
      case kLayer: {
        const quint32 index = d.u32();
        if (d.ok() && index < static_cast<quint64>(m_.LayerAry.size())) layer_ = m_.LayerAry[index].Name;
        return;
      }
      case kFill: {
        const quint32 on = d.u32();
        if (d.ok()) fill_ = on != 0;
        return;
      }
      case kPushMatrix:
      case kPushMatrix2: {
        if (!d.holds(16, 8) || placements_.size() >= kMostPlacements) return;
        Placement pushed;
        for (int i = 0; i < 4; ++i) {
          for (int j = 0; j < 4; ++j) {
            const double v = d.f64();
            if (i < 3) pushed.m[i][j] = v;
          }
        }
        placements_.push_back(placement().after(pushed));
        return;
      }
      case kPopMatrix:
        if (!placements_.isEmpty()) placements_.pop_back();
        return;
      case kLwPolyline: lwPolyline(d); return;
      default: return;  // extents, linetypes, markers, clipping...: nothing to draw
    }
  }

  const Placement& placement() const {
    static const Placement kNone;
    return placements_.isEmpty() ? kNone : placements_.last();
  }
  bool placed() const { return !placements_.isEmpty(); }

  // What a subentity's colour comes to: by block is the entity's own, by
  // layer that of the layer it is on (inside a block, on layer "0", it
  // stays by layer for the reference to settle).
  std::int16_t colour() {
    const std::int16_t c = colour_ == kColorByBlock || colour_ < 0 ? source_.color : colour_;
    if (c != kColorByLayer && c != kColorByBlock) return c;
    if (inBlock_ && layer_ == kLayerZero) return kColorByLayer;
    return LayerColorOf(m_, layer_);
  }

  template <class Record>
  Record& add(DynArray<Record>& records) {
    const std::int16_t c = colour();
    Record& r = AppendRecord(records);
    r.bname = source_.bname;
    r.layer = layer_;
    if constexpr (requires { r.ltype; }) r.ltype = source_.ltype;
    r.color = c;
    r.code67 = source_.code67;
    return r;
  }

  DynArray<TAcadLineBlk>& lines() { return inBlock_ ? m_.BlkLineAry : m_.EntLineAry; }

  // Whether the point stays finite where the placements put it: a matrix
  // of huge factors must not give the drawing infinite extents.
  bool placesFinitely(Vec p) const { return Finite(p) && Finite(placement().point(p)); }

  void line(Vec a, Vec b) {
    if (!placesFinitely(a) || !placesFinitely(b)) return;
    TAcadLineBlk& l = add(lines());
    l.st = ToPoint(placement().point(a));
    l.ed = ToPoint(placement().point(b));
  }

  void polyline(const QList<Vec>& points, bool closed) {
    for (const Vec& p : points) {
      if (!placesFinitely(p)) return;
    }
    const qsizetype n = points.size();
    if (n == 0) return;
    if (n == 1 || (n == 2 && Length(points[0] - points[1]) == 0)) {
      add(inBlock_ ? m_.BlkPointAry : m_.EntPointAry).pt = ToPoint(placement().point(points[0]));
      return;
    }
    if (closed && fill_ && n >= 3) {
      QList<TAcadPoint> ring;
      ring.reserve(n);
      for (const Vec& p : points) ring.push_back(ToPoint(placement().point(p)));
      add(inBlock_ ? m_.BlkFillAry : m_.EntFillAry).rings.push_back(std::move(ring));
      return;
    }
    for (qsizetype i = 0; i + 1 < n; ++i) line(points[i], points[i + 1]);
    if (closed && n > 2) line(points[n - 1], points[0]);
  }

  // Chords from `start` (an angle of 0) round `normal` by `sweep` radians.
  void chords(Vec centre, double radius, Vec normal, Vec start, double sweep) {
    const Vec u = Unit(start, {1, 0, 0});
    const Vec v = Cross(Unit(normal, {0, 0, 1}), u);
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * kCircleChords)), 1, kCircleChords);
    Vec previous = centre + radius * u;
    for (int k = 1; k <= n; ++k) {
      const double t = sweep * k / n;
      const Vec next = centre + radius * (std::cos(t) * u) + radius * (std::sin(t) * v);
      line(previous, next);
      previous = next;
    }
  }

  void circle(Vec centre, double radius, Vec normal) {
    if (!Finite(centre) || !Finite(normal) || !(radius > 0) || !std::isfinite(radius)) return;
    if (placed() || !AlongZ(normal)) {
      const Vec n = Unit(normal, {0, 0, 1});
      const Vec u = Unit(Cross(AlongZ(n) ? Vec{0, 1, 0} : Vec{0, 0, 1}, n), {1, 0, 0});
      chords(centre, radius, n, u, 2 * kPi);
      return;
    }
    TCircleBlk& c = add(inBlock_ ? m_.BlkCircleAry : m_.EntCircleAry);
    c.center = ToPoint(centre);
    c.hankei = radius;
  }

  void arc(Vec centre, double radius, Vec normal, Vec start, double sweep) {
    if (!Finite(centre) || !Finite(normal) || !Finite(start) || !std::isfinite(sweep)) return;
    if (!(radius > 0) || !std::isfinite(radius) || sweep == 0) return;
    if (std::fabs(sweep) >= 2 * kPi) return circle(centre, radius, normal);
    if (placed() || !AlongZ(normal)) return chords(centre, radius, normal, start, sweep);
    // Seen from above, an arc round -z, or one of a negative sweep, runs
    // clockwise: counter-clockwise from its end.
    const double first = std::atan2(start.y, start.x) * 180 / kPi;
    const double turn = sweep * 180 / kPi * (normal.z < 0 ? -1 : 1);
    TArcBlk& a = add(inBlock_ ? m_.BlkArcAry : m_.EntArcAry);
    a.center = ToPoint(centre);
    a.hankei = radius;
    a.st = turn > 0 ? first : first + turn;
    a.ed = turn > 0 ? first + turn : first;
  }

  // The circle or arc (first to third point through the second) in plan.
  void arcThrough(Vec p1, Vec p2, Vec p3, bool whole) {
    const Vec a = placement().point(p1);
    const Vec b = placement().point(p2);
    const Vec c = placement().point(p3);
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (!(std::fabs(d) > 1e-12) || !std::isfinite(d)) return;
    const auto square = [](Vec p) { return p.x * p.x + p.y * p.y; };
    const Vec centre{(square(a) * (b.y - c.y) + square(b) * (c.y - a.y) + square(c) * (a.y - b.y)) / d,
                     (square(a) * (c.x - b.x) + square(b) * (a.x - c.x) + square(c) * (b.x - a.x)) / d, a.z};
    const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
    if (!Finite(centre) || !(radius > 0) || !std::isfinite(radius)) return;
    if (whole) {
      TCircleBlk& circle = add(inBlock_ ? m_.BlkCircleAry : m_.EntCircleAry);
      circle.center = ToPoint(centre);
      circle.hankei = radius;
      return;
    }
    const double from = std::atan2(a.y - centre.y, a.x - centre.x) * 180 / kPi;
    const double to = std::atan2(c.y - centre.y, c.x - centre.x) * 180 / kPi;
    const bool counterClockwise = d > 0;
    TArcBlk& arc = add(inBlock_ ? m_.BlkArcAry : m_.EntArcAry);
    arc.center = ToPoint(centre);
    arc.hankei = radius;
    arc.st = counterClockwise ? from : to;
    arc.ed = counterClockwise ? to : from;
  }

  void text(const QString& string, Vec at, Vec normal, Vec direction, double height, double widthFactor, int flags) {
    if (string.isEmpty() || !placesFinitely(at) || !Finite(normal) || !Finite(direction)) return;
    if (!(height > 0) || !std::isfinite(height)) return;
    const Vec n = Unit(normal, {0, 0, 1});
    const Vec d = Unit(direction, {1, 0, 0});
    // Along the text and up its glyphs, in the world.
    const Vec along = placement().vector(d);
    const Vec up = placement().vector(height * Cross(n, d));
    const double shownHeight = std::hypot(up.x, up.y);
    if (!(shownHeight > 0) || !std::isfinite(shownHeight)) return;
    TTextBlk& t = add(inBlock_ ? m_.BlkTextAry : m_.EntTextAry);
    t.str = string;
    t.pt10 = ToPoint(placement().point(at));
    t.pt11 = t.pt10;
    t.code40 = shownHeight;
    t.code41 = widthFactor > 0 && std::isfinite(widthFactor) ? widthFactor : 1.0;
    t.code50 = std::atan2(along.y, along.x) * 180 / kPi;
    t.code71 = static_cast<std::int16_t>(flags);
    // Glyphs whose up runs clockwise from their direction are seen in a mirror.
    if (along.x * up.y - along.y * up.x < 0) t.mirror = 4;
  }

  // A grid of rows × columns vertices: its edges along both.
  void mesh(Bytes& d) {
    const qint64 rows = d.u32();
    const qint64 columns = d.u32();
    if (rows <= 0 || columns <= 0 || rows > d.left() || !d.holds(rows * columns, 24)) return;
    QList<Vec> v;
    v.reserve(rows * columns);
    for (qint64 i = 0; i < rows * columns; ++i) v.push_back(d.point());
    for (qint64 r = 0; r < rows; ++r) {
      for (qint64 c = 0; c < columns; ++c) {
        if (c + 1 < columns) line(v[r * columns + c], v[r * columns + c + 1]);
        if (r + 1 < rows) line(v[r * columns + c], v[(r + 1) * columns + c]);
      }
    }
  }

  // Faces given by vertex indices: their edges, less those the edge data
  // that follows marks invisible.
  void shell(Bytes& d) {
    const qint64 vertexCount = d.u32();
    if (!d.holds(vertexCount, 24)) return;
    QList<Vec> v;
    v.reserve(vertexCount);
    for (qint64 i = 0; i < vertexCount; ++i) v.push_back(d.point());
    const qint64 entries = d.u32();
    if (!d.holds(entries, 4)) return;
    QList<std::pair<qint64, qint64>> edges;
    // With the fill on, the faces are filled as well; a hole's ring cuts out.
    TRings rings;
    for (qint64 read = 0; read < entries && d.ok();) {
      const qint64 count = std::abs(static_cast<qint64>(d.i32()));  // negative: a hole
      read += 1 + count;
      if (count > entries || !d.holds(count, 4)) return;
      QList<qint64> face;
      face.reserve(count);
      for (qint64 k = 0; k < count; ++k) face.push_back(d.u32());
      for (qint64 k = 0; k < count; ++k) edges.push_back({face[k], face[(k + 1) % count]});
      if (!fill_ || count < 3) continue;
      QList<TAcadPoint> ring;
      for (const qint64 index : face) {
        if (index < vertexCount && placesFinitely(v[index])) ring.push_back(ToPoint(placement().point(v[index])));
      }
      if (ring.size() >= 3) rings.push_back(ring);
    }
    if (!rings.isEmpty()) add(inBlock_ ? m_.BlkFillAry : m_.EntFillAry).rings = std::move(rings);
    QList<quint32> visible;
    if (d.left() >= 4) {
      const quint32 flags = d.u32();
      const qint64 n = edges.size();
      for (const quint32 list : {0x1u, 0x2u, 0x4u, 0x20u}) {  // colours, layers, linetypes, markers
        if ((flags & list) && d.holds(n, 4)) d.skip(4 * n);
      }
      if ((flags & 0x40) && d.holds(n, 4)) {
        for (qint64 i = 0; i < n; ++i) visible.push_back(d.u32());
      }
    }
    for (qsizetype i = 0; i < edges.size(); ++i) {
      const auto [from, to] = edges[i];
      if (i < visible.size() && visible[i] == 0) continue;
      if (from < vertexCount && to < vertexCount && from != to) line(v[from], v[to]);
    }
  }

  // A DWG LWPOLYLINE: its byte count, then the bit-coded object.
  void lwPolyline(Bytes& d) {
    const qint64 byteCount = d.u32();
    if (!d.holds(byteCount, 1)) return;
    Bits b(d.here(), byteCount);
    const int flags = b.bitShort();
    const double width = flags & 4 ? b.bitDouble() : 0;
    const double elevation = flags & 8 ? b.bitDouble() : 0;
    if (flags & 2) b.bitDouble();  // thickness
    Vec extrusion{0, 0, 1};
    if (flags & 1) {
      extrusion.x = b.bitDouble();
      extrusion.y = b.bitDouble();
      extrusion.z = b.bitDouble();
    }
    const qint64 count = b.bitLong();
    const qint64 bulges = flags & 16 ? b.bitLong() : 0;
    const qint64 identifiers = flags & 1024 ? b.bitLong() : 0;
    const qint64 widths = flags & 32 ? b.bitLong() : 0;
    // Every value takes two bits at least.
    const qint64 most = b.bitsLeft() / 2;
    if (!b.ok() || count < 1 || count > most || bulges < 0 || bulges > most || identifiers < 0 ||
        identifiers > most || widths < 0 || widths > most) {
      return;
    }
    QList<Vec> points;
    points.reserve(count);
    double x = b.rawDouble();
    double y = b.rawDouble();
    points.push_back({x, y, elevation});
    for (qint64 i = 1; i < count && b.ok(); ++i) {
      x = b.defaulted(x);
      y = b.defaulted(y);
      points.push_back({x, y, elevation});
    }
    QList<double> bulge;
    for (qint64 i = 0; i < bulges && b.ok(); ++i) bulge.push_back(b.bitDouble());
    if (!b.ok()) return;
    for (const Vec& p : points) {
      if (!placesFinitely(p)) return;
    }
    DynArray<TLwpBlk>& polylines = inBlock_ ? m_.BlkLwpAry : m_.EntLwpAry;
    DynArray<TLwpVer>& vertices = inBlock_ ? m_.BlkLwpVerAry : m_.EntLwpVerAry;
    TLwpBlk& p = add(polylines);
    p.ihand = static_cast<std::int32_t>(polylines.size() - 1);
    p.code70 = flags & 512 ? 1 : 0;
    p.width = width > 0 && std::isfinite(width) ? width : 0;
    // The polyline lies in its own plane unless a placement moves it.
    if (!placed() && Finite(extrusion) && Length(extrusion) > 0) p.code210 = ToPoint(extrusion);
    const bool mirrored = placement().mirrorsPlan();
    const std::int32_t handle = p.ihand;
    for (qsizetype i = 0; i < points.size(); ++i) {
      TLwpVer& vertex = AppendRecord(vertices);
      vertex.ihand = handle;
      vertex.code10 = ToPoint(placement().point(points[i]));
      const double k = i < bulge.size() && std::isfinite(bulge[i]) ? bulge[i] : 0;
      vertex.code42 = mirrored ? -k : k;
    }
  }

  DrawingModel& m_;
  const TProxyBlk& source_;
  const bool inBlock_;
  SharedName layer_;
  std::int16_t colour_ = -1;  // -1: the entity's own
  bool fill_ = false;
  QList<Placement> placements_;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ExplodeProxyArray(DrawingModel& m, DynArray<TProxyBlk>& proxies, bool inBlock) {
  // The records are read while the painter appends to other arrays: take them
  // out first so that nothing refers into an array that grows.
  const DynArray<TProxyBlk> taken = std::move(proxies);
  proxies = {};
  for (const TProxyBlk& proxy : taken) {
    if (proxy.code60 != 0) continue;
    ProxyPainter(m, proxy, inBlock).paint(proxy.graphics);
  }
}

}  // namespace

bool MayCarryProxyGraphics(std::string_view kindName) {
  for (const std::string_view closing : {"SEQEND", "VERTEX", "ENDBLK", "ENDSEC", "BLOCK", "SECTION", "EOF", ""}) {
    if (kindName == closing) return false;
  }
  return true;
}

void TakeProxyGroup(DxfReadState& s, TProxyBlk& r, int code, std::string_view v) {
  if (code == 310) {
    // Two hex digits a byte, up to the count announced.
    for (std::size_t i = 0; i + 1 < v.size() && s.proxyBytesLeft > 0; i += 2) {
      const int high = HexDigit(v[i]);
      const int low = HexDigit(v[i + 1]);
      if (high < 0 || low < 0) {
        s.proxyBytesLeft = 0;
        break;
      }
      r.graphics.append(static_cast<char>(high * 16 + low));
      --s.proxyBytesLeft;
    }
    return;
  }
  s.proxyBytesLeft = 0;  // the chunks of the graphics follow each other
  if (code == 100 && v != "AcDbEntity") s.proxyPastEntityGroups = true;
  if ((code == 92 || code == 160) && r.graphics.isEmpty()) {
    const std::optional<std::int32_t> bytes = ParseDxfInteger(v);
    if (bytes && *bytes >= 8 && *bytes <= kMostGraphicsBytes) s.proxyBytesLeft = *bytes;
    return;
  }
  // The common groups come first; what follows is the kind's own, whose
  // numbers need not mean the same (nor convert).
  if (s.proxyPastEntityGroups) return;
  const auto small = [v]() -> std::optional<std::int16_t> {
    const std::optional<std::int32_t> n = ParseDxfInteger(v);
    if (!n || *n < -32768 || *n > 32767) return std::nullopt;
    return static_cast<std::int16_t>(*n);
  };
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 62: r.color = small().value_or(r.color); return;
    case 67: r.code67 = small().value_or(r.code67); return;
    case 60: r.code60 = small().value_or(r.code60); return;
    default: return;
  }
}

void ExplodeProxies(DrawingModel& m) {
  ExplodeProxyArray(m, m.BlkProxyAry, true);
  ExplodeProxyArray(m, m.EntProxyAry, false);
}
