// The metafile writers read back record by record.
#include "metafile_reader.h"
#include "output/emf_canvas.h"
#include "output/wmf_canvas.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Eight characters, each one UTF-16 unit in EMF and two bytes in code page 932, so a mix-up of
// characters and bytes shows in the lengths.
const QString kJapanese = QStringLiteral("事務室（ＲＣ造）");

// Holds the result of either format; MakeWmf returns it too.
struct Emf {
  QByteArray file;
  std::vector<MetaRecord> records;
};

// The canvas is finished before its bytes are split, since the tests check totals and deletions
// that are complete only at the end. EXPECT is used because ASSERT cannot leave a function that
// returns a value; after a failed split the test goes on with the records found so far.
template <typename Draw>
Emf MakeEmf(int width, int height, Draw draw) {
  EmfCanvas canvas(width, height);
  draw(canvas);
  Emf emf;
  emf.file = canvas.finish();
  std::string problem;
  EXPECT_TRUE(SplitEmf(emf.file, emf.records, problem)) << problem;
  return emf;
}

template <typename Draw>
Emf MakeWmf(int width, int height, Draw draw) {
  WmfCanvas canvas(width, height);
  draw(canvas);
  Emf wmf;
  wmf.file = canvas.finish();
  std::string problem;
  EXPECT_TRUE(SplitWmf(wmf.file, wmf.records, problem)) << problem;
  return wmf;
}

// A little of everything the drawing pass asks for.
void DrawScene(Canvas& canvas) {
  // The order matters to the tests: they count records, and some of these calls are there to show
  // that a record is left out or written just once.
  canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(0x000000);
  canvas.setPenColor(0x000000);
  // The second corner is the edge just outside the figure: 200 and 100 here fill a 200 x 100
  // picture, and EMF stores them as 199 and 99.
  canvas.rectangle(QRect(QPoint(0, 0), QPoint(200, 100)));
  canvas.setPenColor(0xFFFFFF);
  canvas.moveTo({10, 10});
  canvas.lineTo({50, 10});
  // Moves to where the pen already stands, which must not give a second move record.
  canvas.moveTo({50, 10});
  canvas.lineTo({50, 40});
  canvas.setPenColor(0x0000FF);
  canvas.setPenStyle(TPenStyle::Dash);
  canvas.arc(QRect(QPoint(60, 20), QPoint(100, 60)), {100, 40}, {80, 20});
  canvas.setPenStyle(TPenStyle::Solid);
  canvas.polyline({{0, 90}, {20, 80}, {40, 90}});
  canvas.polyPolygon({{{100, 70}, {140, 70}, {140, 95}}, {{110, 75}, {130, 75}, {130, 90}}}, FillRule::Winding);
  canvas.setPixel({150, 50}, 0x00FF00);
  CanvasFont font;
  font.cellHeight = 20;
  font.averageWidth = 8;
  // In tenths of a degree, so the text runs straight up.
  font.escapement = 900;
  font.face = canvas.fontFace();
  canvas.selectFont(font);
  canvas.setFontColor(0x00FFFF);
  // Set after the filled figures, so it affects the text alone, whose background mode is then
  // checked.
  canvas.setBrushStyle(BrushStyle::Clear);
  canvas.textOut({160, 90}, kJapanese);
}

// Field offsets count from the record's body, which begins 8 bytes into the record. The counts in
// the header are compared with what the split and the handle replay find on their own.
TEST(EmfCanvas, HeaderCountsAndEndRecord) {
  const Emf emf = MakeEmf(200, 100, DrawScene);
  ASSERT_GE(emf.records.size(), 3u);
  const MetaRecord& header = emf.records.front();
  EXPECT_EQ(header.type, emf::kHeader);
  EXPECT_EQ(header.size, emf::kHeaderSize);
  // Bounds: what was drawn, here the whole background rectangle.
  EXPECT_EQ(header.i32(0), 0);
  EXPECT_EQ(header.i32(4), 0);
  EXPECT_EQ(header.i32(8), 199);
  EXPECT_EQ(header.i32(12), 99);
  // Frame in hundredths of a millimetre at 96 pixels to the inch.
  EXPECT_EQ(header.i32(16), 0);
  EXPECT_EQ(header.i32(20), 0);
  // 200 pixels * 2540 / 96 = 5291.7, rounded to 5292; 100 pixels give 2645.8, rounded to 2646.
  EXPECT_EQ(header.i32(24), 5292);
  EXPECT_EQ(header.i32(28), 2646);
  EXPECT_EQ(header.u32(32), emf::kSignature);
  EXPECT_EQ(header.u32(36), 0x00010000u);
  EXPECT_EQ(header.u32(40), static_cast<std::uint32_t>(emf.file.size()));
  // The count includes the header and the end record.
  EXPECT_EQ(header.u32(44), emf.records.size());
  const HandleReport handles = CheckEmfHandles(emf.records);
  EXPECT_EQ(handles.problem, "");
  EXPECT_EQ(handles.leftOver, 0);
  EXPECT_EQ(header.u16(48), handles.peak + 1);  // slot 0 is the metafile's own
  // Reference device: 96 pixels to the inch.
  EXPECT_NEAR(header.i32(64) * 25.4 / header.i32(72), 96.0, 0.01);
  EXPECT_NEAR(header.i32(68) * 25.4 / header.i32(76), 96.0, 0.01);

  const MetaRecord& eof = emf.records.back();
  EXPECT_EQ(eof.type, emf::kEof);
  EXPECT_EQ(eof.size, 20);
  // The end record repeats its own size in its last four bytes, so that it can be found from the
  // end of the file.
  EXPECT_EQ(eof.u32(8), 20u);
}

// The frame comes from the picture's size and not from what is drawn: 16 pixels give 423.3 and
// 1024 give 27093.3, both rounded down.
TEST(EmfCanvas, EmptyPictureHasEmptyBoundsAndFullFrame) {
  const Emf emf = MakeEmf(16, 1024, [](Canvas&) {});
  const MetaRecord& header = emf.records.front();
  // A left edge greater than the right one marks the bounds as empty.
  EXPECT_GT(header.i32(0), header.i32(8));  // nothing drawn
  EXPECT_EQ(header.i32(24), 423);
  EXPECT_EQ(header.i32(28), 27093);
  // With no objects made, only the metafile's own slot 0 is counted.
  EXPECT_EQ(header.u16(48), 1);
  EXPECT_EQ(emf.records.back().type, emf::kEof);
}

TEST(EmfCanvas, JapaneseTextAsUtf16WithItsFont) {
  const Emf emf = MakeEmf(200, 100, DrawScene);
  const auto fonts = RecordsOfType(emf.records, emf::kExtCreateFontIndirectW);
  ASSERT_EQ(fonts.size(), 1u);
  const MetaRecord& font = fonts.front();
  // 8 bytes of type and size, 4 of handle and 320 of font description.
  EXPECT_EQ(font.size, 332);
  EXPECT_EQ(font.i32(4), 20);   // cell height
  EXPECT_EQ(font.i32(8), 8);    // average width
  EXPECT_EQ(font.i32(12), 900); // escapement
  // The font description starts at 4, after the handle; the character set is its byte 23 and the
  // face name starts at its byte 28.
  EXPECT_EQ(static_cast<std::uint8_t>(font.body[4 + 23]), gdi::kShiftJisCharset);
  // No length is passed, so the name is read up to its terminating null.
  const QString face = QString::fromUtf16(reinterpret_cast<const char16_t*>(font.body.constData() + 4 + 28));
  EXPECT_EQ(face, QStringLiteral("ＭＳ Ｐゴシック"));

  const auto texts = RecordsOfType(emf.records, emf::kExtTextOutW);
  ASSERT_EQ(texts.size(), 1u);
  const MetaRecord& text = texts.front();
  const int chars = static_cast<int>(text.u32(36));
  // The record stores the places of its string and advances from its own start, while body begins
  // 8 bytes later.
  const int stringOffset = static_cast<int>(text.u32(40)) - 8;
  const int dxOffset = static_cast<int>(text.u32(64)) - 8;
  ASSERT_EQ(chars, kJapanese.size());
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text.body.constData() + stringOffset), chars),
            kJapanese);
  int advance = 0;
  for (int i = 0; i < chars; ++i) advance += text.i32(dxOffset + 4 * i);
  // Eight characters must advance more than 40 pixels together. The exact widths depend on the
  // font, so only a lower limit is set.
  EXPECT_GT(advance, chars * 5);
  // Turned a quarter to the left: the baseline lies to the right of the cell's top-left corner.
  EXPECT_EQ(text.i32(28), 160 + 17);
  // The 17 pixels from the cell's top down to the baseline turn with the text and become 17 to the
  // right, so y keeps its 90.
  EXPECT_EQ(text.i32(32), 90);
  // The advances come last, four bytes for each character, with nothing after them.
  EXPECT_EQ(text.size, text.u32(64) + 4 * chars);
}

TEST(EmfCanvas, FiguresBecomeTheirRecords) {
  const Emf emf = MakeEmf(200, 100, DrawScene);
  // The second line starts where the first ended: no second move.
  EXPECT_EQ(RecordsOfType(emf.records, emf::kMoveToEx).size(), 1u);
  const auto lines = RecordsOfType(emf.records, emf::kLineTo);
  // A line record holds only its end point; the start is the current position. That is why the
  // second line needs no move.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(QPoint(lines[1].i32(0), lines[1].i32(4)), QPoint(50, 40));

  const auto arcs = RecordsOfType(emf.records, emf::kArc);
  ASSERT_EQ(arcs.size(), 1u);
  // Box with its right and bottom edges included, then the radials.
  const std::vector<int> arc = {arcs[0].i32(0), arcs[0].i32(4), arcs[0].i32(8), arcs[0].i32(12),
                                arcs[0].i32(16), arcs[0].i32(20), arcs[0].i32(24), arcs[0].i32(28)};
  // The box from 60, 20 to 100, 60 loses one pixel at the right and bottom. The radials are points
  // and stay as given.
  EXPECT_EQ(arc, (std::vector<int>{60, 20, 99, 59, 100, 40, 80, 20}));

  const auto rectangles = RecordsOfType(emf.records, emf::kRectangle);
  ASSERT_EQ(rectangles.size(), 1u);
  EXPECT_EQ(rectangles[0].i32(8), 199);

  const auto fillModes = RecordsOfType(emf.records, emf::kSetPolyFillMode);
  // Winding differs from GDI's default fill mode, so it has to be written, and once is enough.
  ASSERT_EQ(fillModes.size(), 1u);
  EXPECT_EQ(fillModes[0].u32(0), static_cast<std::uint32_t>(gdi::kWinding));
  const auto polygons = RecordsOfType(emf.records, emf::kPolyPolygon);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].u32(16), 2u);  // rings
  // Two rings of three points each; the counts follow 16 bytes of bounds.
  EXPECT_EQ(polygons[0].u32(20), 6u);  // points
  EXPECT_EQ(RecordsOfType(emf.records, emf::kPolyline).size(), 1u);

  const auto pixels = RecordsOfType(emf.records, emf::kSetPixelV);
  ASSERT_EQ(pixels.size(), 1u);
  EXPECT_EQ(pixels[0].u32(8), 0x00FF00u);
  // Text over a clear brush lets the background show.
  const auto modes = RecordsOfType(emf.records, emf::kSetBkMode);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0].u32(0), static_cast<std::uint32_t>(gdi::kTransparent));
}

// Pens as GDI makes them: a style only on thin pens, a clear style as the
// null pen, and each pen mode as its raster operation.
TEST(MetafilePens, StyleWidthAndMode) {
  // One pen setting with what both formats must store for it. Zero can stand for no record because
  // GDI's raster operation codes start at 1.
  struct Case {
    TPenStyle style;
    int width;
    PenMode mode;
    int gdiStyle;
    int rop2;  // 0: none written (copy is the default)
  };
  // The dot pen of width 0 keeps its style and its width, while the dash pen of width 3 must come
  // out solid.
  const Case cases[] = {
      {TPenStyle::Solid, 1, PenMode::Copy, gdi::kPsSolid, 0},
      {TPenStyle::Dash, 1, PenMode::Copy, gdi::kPsDash, 0},
      {TPenStyle::Dot, 0, PenMode::Xor, gdi::kPsDot, gdi::kR2XorPen},
      {TPenStyle::DashDot, 1, PenMode::Not, gdi::kPsDashDot, gdi::kR2Not},
      {TPenStyle::DashDotDot, 1, PenMode::NotXor, gdi::kPsDashDotDot, gdi::kR2NotXorPen},
      {TPenStyle::Dash, 3, PenMode::Copy, gdi::kPsSolid, 0},
      {TPenStyle::Clear, 1, PenMode::Copy, gdi::kPsNull, 0},
  };
  for (const Case& c : cases) {
    // Names the failing case by one number: style 1 with width 3 shows as 103.
    SCOPED_TRACE(static_cast<int>(c.style) * 100 + c.width);
    // Both formats get the same calls. The line at the end is needed because a pen is made only
    // when something is drawn with it.
    auto draw = [&](Canvas& canvas) {
      canvas.setPenStyle(c.style);
      canvas.setPenWidth(c.width);
      canvas.setPenMode(c.mode);
      canvas.setPenColor(0x123456);
      canvas.moveTo({1, 1});
      canvas.lineTo({9, 9});
    };
    const Emf emf = MakeEmf(10, 10, draw);
    const auto pens = RecordsOfType(emf.records, emf::kCreatePen);
    // Several settings change before the line, yet they must end in a single pen.
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0].u32(4), static_cast<std::uint32_t>(c.gdiStyle));
    EXPECT_EQ(pens[0].i32(8), c.width);
    EXPECT_EQ(pens[0].u32(16), 0x123456u);
    const auto rops = RecordsOfType(emf.records, emf::kSetRop2);
    EXPECT_EQ(rops.size(), c.rop2 ? 1u : 0u);
    if (c.rop2) {
      EXPECT_EQ(rops[0].u32(0), static_cast<std::uint32_t>(c.rop2));
    }

    const Emf wmf = MakeWmf(10, 10, draw);
    const auto wmfPens = RecordsOfType(wmf.records, wmf::kCreatePenIndirect);
    ASSERT_EQ(wmfPens.size(), 1u);
    // The WMF pen has no handle in front and uses 16-bit style and width, so its fields lie closer
    // together than in EMF.
    EXPECT_EQ(wmfPens[0].u16(0), c.gdiStyle);
    EXPECT_EQ(wmfPens[0].i16(2), c.width);
    EXPECT_EQ(wmfPens[0].u32(6), 0x123456u);
    const auto wmfRops = RecordsOfType(wmf.records, wmf::kSetRop2);
    EXPECT_EQ(wmfRops.size(), c.rop2 ? 1u : 0u);
    if (c.rop2) {
      EXPECT_EQ(wmfRops[0].u16(0), c.rop2);
    }
  }
}

// A drawing changes pens thousands of times: handles are reused, the table
// stays small, and nothing is left undeleted in either format.
TEST(MetafileHandles, ReusedAndNeverLeaked) {
  // Each of the 500 rounds asks for a new pen colour and a new brush colour, while the font height
  // cycles through 10, 11 and 12.
  auto draw = [](Canvas& canvas) {
    for (int i = 0; i < 500; ++i) {
      canvas.setPenColor(static_cast<TColor>(i * 37));
      canvas.setBrushColor(static_cast<TColor>(i));
      canvas.moveTo({i % 50, 0});
      canvas.lineTo({i % 50, 40});
      canvas.rectangle(QRect(QPoint(0, 0), QPoint(5, 5)));
      CanvasFont font;
      font.cellHeight = 10 + i % 3;
      canvas.selectFont(font);
      canvas.textOut({0, 0}, QStringLiteral("A"));
      canvas.setPenColor(0);  // back to a pen in use: no new object until drawn
    }
  };
  const Emf emf = MakeEmf(64, 64, draw);
  const HandleReport emfHandles = CheckEmfHandles(emf.records);
  EXPECT_EQ(emfHandles.problem, "");
  EXPECT_EQ(emfHandles.leftOver, 0);
  // Pen, brush and font make three live objects; the fourth leaves room for a new one made before
  // the old one is deleted.
  EXPECT_LE(emfHandles.peak, 4);
  EXPECT_EQ(emf.records.front().u16(48), emfHandles.peak + 1);
  // The stock objects go back in before the last objects are deleted.
  const auto selects = RecordsOfType(emf.records, emf::kSelectObject);
  // GDI does not delete an object that is still selected, so the last selection has to be a stock
  // object.
  EXPECT_NE(selects.back().u32(0) & emf::kStockObject, 0u);

  const Emf wmf = MakeWmf(64, 64, draw);
  const HandleReport wmfHandles = CheckWmfHandles(wmf.records);
  EXPECT_EQ(wmfHandles.problem, "");
  EXPECT_EQ(wmfHandles.leftOver, 0);
  EXPECT_LE(wmfHandles.peak, 4);
  // The WMF header stores the table size itself. EMF adds one for slot 0, which WMF does not have.
  EXPECT_EQ(ReadU16(wmf.file, wmf::kPlaceableSize + 10), wmfHandles.peak);
}

TEST(WmfCanvas, PlaceableAndMetafileHeaders) {
  const Emf wmf = MakeWmf(200, 100, DrawScene);
  const QByteArray& file = wmf.file;
  EXPECT_EQ(ReadU32(file, 0), wmf::kPlaceableKey);
  // The box is signed, hence the casts. Its right and bottom are the full 200 and 100, not one
  // less as in the EMF bounds.
  EXPECT_EQ(std::vector<int>({static_cast<std::int16_t>(ReadU16(file, 6)), static_cast<std::int16_t>(ReadU16(file, 8)),
                              static_cast<std::int16_t>(ReadU16(file, 10)),
                              static_cast<std::int16_t>(ReadU16(file, 12))}),
            (std::vector<int>{0, 0, 200, 100}));
  EXPECT_EQ(ReadU16(file, 14), 96);
  std::uint16_t checksum = 0;
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19.
  for (int i = 0; i < 10; ++i) checksum ^= ReadU16(file, 2 * i);
  EXPECT_EQ(ReadU16(file, 20), checksum);

  const qsizetype h = wmf::kPlaceableSize;
  EXPECT_EQ(ReadU16(file, h), 1);
  // The header's length in words, which makes 18 bytes.
  EXPECT_EQ(ReadU16(file, h + 2), 9);
  EXPECT_EQ(ReadU16(file, h + 4), 0x0300);
  // In words again, and without the placeable header, which is not part of the metafile proper.
  EXPECT_EQ(ReadU32(file, h + 6), static_cast<std::uint32_t>((file.size() - h) / 2));
  qsizetype largest = 0;
  for (const MetaRecord& r : wmf.records) largest = std::max(largest, r.size);
  // A player can use this to size its buffer, so it must match the largest record found, in words.
  EXPECT_EQ(ReadU32(file, h + 12), static_cast<std::uint32_t>(largest / 2));
  EXPECT_EQ(wmf.records.back().type, wmf::kEof);
  EXPECT_EQ(wmf.records.back().size, 6);
  const HandleReport handles = CheckWmfHandles(wmf.records);
  EXPECT_EQ(handles.problem, "");
  EXPECT_EQ(handles.leftOver, 0);
  EXPECT_EQ(ReadU16(file, h + 10), handles.peak);
  // The window is the picture, and nothing is drawn beyond its edge.
  const auto ext = RecordsOfType(wmf.records, wmf::kSetWindowExt);
  ASSERT_EQ(ext.size(), 1u);
  // WMF stores the parameters of such calls in reverse, y before x, so x is read from offset 2.
  EXPECT_EQ(QPoint(ext[0].i16(2), ext[0].i16(0)), QPoint(200, 100));
  EXPECT_EQ(RecordsOfType(wmf.records, wmf::kIntersectClipRect).size(), 1u);
}

TEST(WmfCanvas, JapaneseTextInCodePage932WithAShiftJisFont) {
  const Emf wmf = MakeWmf(200, 100, DrawScene);
  const auto fonts = RecordsOfType(wmf.records, wmf::kCreateFontIndirect);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].i16(0), 20);
  EXPECT_EQ(fonts[0].i16(4), 900);
  // The fields before the character set are five 16-bit numbers and three single bytes, which puts
  // it at 13; the face name starts at 18.
  EXPECT_EQ(static_cast<std::uint8_t>(fonts[0].body[13]), gdi::kShiftJisCharset);
  EXPECT_EQ(DecodeCp932(fonts[0].body.mid(18).constData()), QStringLiteral("ＭＳ Ｐゴシック"));
  const auto texts = RecordsOfType(wmf.records, wmf::kExtTextOut);
  ASSERT_EQ(texts.size(), 1u);
  // The length counts bytes, 16 for these eight characters. The string starts at 8, directly after
  // the options, as no rectangle is stored in between.
  const int length = texts[0].i16(4);
  EXPECT_EQ(texts[0].body.mid(8, length), EncodeCp932(kJapanese));
  // The same baseline point as in the EMF, so both formats place turned text alike.
  EXPECT_EQ(QPoint(texts[0].i16(2), texts[0].i16(0)), QPoint(160 + 17, 90));
}

// Far beyond the picture the 16-bit coordinates cannot follow a figure: it is
// cut near the picture and keeps its course there.
TEST(WmfCanvas, FarFiguresAreCutNotBent) {
  const Emf wmf = MakeWmf(200, 100, [](Canvas& canvas) {
    // The line rises 100 over 2000000 pixels, so it passes x = 0 at y = 50. Clamping each end on
    // its own to 16 bits would change that slope.
    canvas.moveTo({-1000000, 0});
    canvas.lineTo({1000000, 100});
    // A circle of radius 100000 pixels whose left side crosses the picture.
    canvas.arc(QRect(QPoint(100, -100000), QPoint(200101, 100001)), {0, 0}, {0, 0});
    // Only the bottom edge, at y = 50, crosses the picture; the other three lie far outside.
    canvas.polyPolygon({{{-50000, -50000}, {50000, -50000}, {50000, 50}, {-50000, 50}}}, FillRule::OddEven);
  });
  const auto lines = RecordsOfType(wmf.records, wmf::kLineTo);
  const auto moves = RecordsOfType(wmf.records, wmf::kMoveTo);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(moves.size(), 1u);
  const QPoint from(moves[0].i16(2), moves[0].i16(0));
  const QPoint to(lines[0].i16(2), lines[0].i16(0));
  // On the original line y = 50 + x / 20000.
  EXPECT_NEAR(from.y(), 50 + from.x() / 20000.0, 1);
  EXPECT_NEAR(to.y(), 50 + to.x() / 20000.0, 1);
  // Both cut ends must lie outside the 200 pixel width, or the line would stop short within the
  // picture.
  EXPECT_LT(from.x(), 0);
  EXPECT_GT(to.x(), 200);

  // The circle's box does not fit 16-bit coordinates, so its visible part has to come as short
  // chords.
  EXPECT_TRUE(RecordsOfType(wmf.records, wmf::kArc).empty());
  const auto chords = RecordsOfType(wmf.records, wmf::kPolyline);
  ASSERT_FALSE(chords.empty());
  for (const MetaRecord& piece : chords) {
    // The point count comes first, then four bytes a point. Here x precedes y, unlike the call
    // parameters.
    for (int i = 0; i < piece.i16(0); ++i) {
      const double x = piece.i16(2 + 4 * i);
      const double y = piece.i16(4 + 4 * i);
      // The centre is at 100100, 0. One pixel of tolerance allows for rounding the points to whole
      // pixels.
      EXPECT_NEAR(std::hypot(x - 100100, y), 100000, 1.0);
    }
  }
  const auto fills = RecordsOfType(wmf.records, wmf::kPolyPolygon);
  ASSERT_EQ(fills.size(), 1u);
  // With a single polygon its point count is at 2 and its points begin at 4, so this reads the x
  // of each.
  for (int i = 0; i < fills[0].u16(2); ++i) {
    EXPECT_LE(std::abs(fills[0].i16(4 + 4 * i)), 32767);
  }
}

}  // namespace
