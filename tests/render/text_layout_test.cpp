/*
 * Checks how the text of a drawing becomes what is shown and how big a box it covers, on small
 * inputs with worked-out results. The string tests take three steps apart: replacing special
 * codes, splitting MTEXT into lines and removing its format codes. Splitting leaves font codes in
 * its lines, so those results are not yet what a reader sees. The box tests build text records by
 * hand, pass them to TextBox and compare the edges to within 1e-9. No test relies on state left by
 * another.
 */
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A code that is not known stays as typed, as "%%x" shows, while "%%%" stands for a single percent
// sign. The diameter sign comes out as the same letter Φ whether it was written "%%c" or as
// U+2205.
TEST(TextLayout, SpecialCodes) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("%%c100"), QStringLiteral("Φ100")}, {QStringLiteral("25%%d"), QStringLiteral("25°")},
      {QStringLiteral("%%p0.1"), QStringLiteral("±0.1")}, {QStringLiteral("50%%%"), QStringLiteral("50%")},
      {QStringLiteral("%%x"), QStringLiteral("%%x")},     {QStringLiteral("a\\U+2205b"), QStringLiteral("aΦb")},
      {QStringLiteral("\\U+25A1"), QStringLiteral("□")},  {QStringLiteral("plain"), QStringLiteral("plain")},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(ReplaceSpecialCodes(input), expected) << input.toStdString();
}

// A break at the very end adds no empty line, so "Line1\PLine2\P" gives two, and text that is
// empty or only blanks gives none.
TEST(TextLayout, MtextLines) {
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {QStringLiteral("Line1\\PLine2\\P"), {QStringLiteral("Line1"), QStringLiteral("Line2")}},
      {QStringLiteral("a^Jb\\pc"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
      {QStringLiteral("a\\P\\Pb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},  // empty kept inside
      {QStringLiteral("{\\fArial;x\\P}"), {QStringLiteral("{\\fArial;x")}},  // a closing brace line goes
      // Paragraph properties (indents, tabs, alignment) neither break nor show.
      {QStringLiteral("\\pxqc;Centred\\PNext"), {QStringLiteral("Centred"), QStringLiteral("Next")}},
      {QStringLiteral("\\pxi-3,l4t4;Item\\P\\pi0;Plain"), {QStringLiteral("Item"), QStringLiteral("Plain")}},
      {QStringLiteral("{\\pxqr;右寄せ}"), {QStringLiteral("{右寄せ}")}},
      {QStringLiteral("a\\pitem;b"), {QStringLiteral("a"), QStringLiteral("item;b")}},  // no properties: a break
      {QString(), {}},
      {QStringLiteral("  "), {}},
  };
  for (const auto& c : cases) {
    QStringList lines;
    // The returned count and the filled list are checked separately, since a caller may use
    // either.
    EXPECT_EQ(SplitMtextLines(c.text, lines), c.lines.size()) << c.text.toStdString();
    EXPECT_EQ(lines, c.lines);
  }
}

// A code with an argument goes together with everything up to its ";", whereas the underline and
// overline switches take no argument and only their two characters go. Plain braces that group a
// run vanish too, even when nested.
TEST(TextLayout, MtextFormatCodes) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("{\\fArial|b0;Hello}"), QStringLiteral("Hello")},
      {QStringLiteral("\\H2.5x;Big"), QStringLiteral("Big")},
      {QStringLiteral("a\\\\b"), QStringLiteral("a\\b")},
      {QStringLiteral("x\\{y\\}z"), QStringLiteral("xy}z")},
      {QStringLiteral("non\\~break"), QStringLiteral("nonbreak")},
      {QStringLiteral("\\Lunder\\l \\Oover\\o"), QStringLiteral("under over")},
      {QStringLiteral("\\C1;red {\\H0.5x;small} end"), QStringLiteral("red small end")},
      {QStringLiteral("tail \\fArial"), QStringLiteral("tail ")},  // a code without its ";"
      {QStringLiteral("設計{\\fＭＳ ゴシック;二重床}"), QStringLiteral("設計二重床")},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(DecodeMtextFormat(input), expected) << input.toStdString();
}

// Both "/" and "#" come out as "/", while "^" becomes one space between the two trimmed sides.
// With one side empty that space goes as well, so "B\S^ 1;" reads "B1".
TEST(TextLayout, StackedFractionsShowWithoutTheirFormatting) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("\\S1/2;"), QStringLiteral("1/2")},
      {QStringLiteral("\\SA#B;"), QStringLiteral("A/B")},
      {QStringLiteral("\\S+0.1^-0.2;"), QStringLiteral("+0.1 -0.2")},
      {QStringLiteral("\\S +0.1 ^ -0.2 ;"), QStringLiteral("+0.1 -0.2")},  // a tolerance is trimmed
      {QStringLiteral("B\\S^ 1;"), QStringLiteral("B1")},                   // one side empty: just the other
      {QStringLiteral("\\S2^;mm"), QStringLiteral("2mm")},
      {QStringLiteral("\\S12;"), QStringLiteral("12")},                     // no separator
      {QStringLiteral("φ{\\H0.7x;\\S+0.1^0;}"), QStringLiteral("φ+0.1 0")},
      {QStringLiteral("1\\S1/2"), QStringLiteral("11/2")},                   // no ";": only the marker goes
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(DecodeMtextFormat(input), expected) << input.toStdString();
}

// Without p11 the second point is zero, which for MTEXT means no direction of its own.
TTextBlk Text(const QString& str, double height, int h, int v, TAcadPoint p10, TAcadPoint p11 = {}) {
  TTextBlk t;
  t.str = str;
  t.code40 = height;
  t.code72 = static_cast<std::int16_t>(h);
  t.code73 = static_cast<std::int16_t>(v);
  t.pt10 = p10;
  t.pt11 = p11;
  return t;
}

TEST(TextLayout, TextFootprints) {
  // Left-aligned "AB", height 1: width 2 × 0.855, lifted by 0.855 (doubled),
  // and the cell's second edge drawn at 45° below the baseline.
  const WorldBox left = TextBox(Text(QStringLiteral("AB"), 1, 0, 0, {10, 20, 0}, {99, 99, 0}));
  // The text is placed by pt10: had the second point (99, 99) been used, this edge would lie far
  // from 10.
  EXPECT_NEAR(static_cast<double>(left.min.x), 10, 1e-9);
  EXPECT_NEAR(static_cast<double>(left.max.x), 10 + 1.71 + std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(static_cast<double>(left.min.y), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(left.max.y), 21.71, 1e-9);
  // Centred: anchored on pt11, shifted left by half the width (doubled).
  const WorldBox centred = TextBox(Text(QStringLiteral("AB"), 1, 1, 0, {0, 0, 0}, {10, 0, 0}));
  EXPECT_NEAR(static_cast<double>(centred.min.x), 10 - 1.71, 1e-9);
  // MTEXT, attachment 1, two lines: from the insertion point down and right.
  TTextBlk mtext = Text(QStringLiteral("a\\Pb"), 1, 0, 0, {0, 0, 0});
  mtext.mtflag = true;
  // This width sets the box, not the letters: each line holds one short letter, yet the right edge
  // comes out at 10.
  mtext.code41 = 10;
  mtext.code71 = 1;
  const WorldBox box = TextBox(mtext);
  EXPECT_NEAR(static_cast<double>(box.max.x), 10, 1e-9);
  // Each line takes 1.86 at height 1, so two lines reach down to -3.72.
  EXPECT_NEAR(static_cast<double>(box.min.y), -1.86 * 2, 1e-9);
  EXPECT_NEAR(static_cast<double>(box.max.y), 0, 1e-9);
  // The same record now grows left and up from its insertion point, so x starts at -10 and y ends
  // at 3.72.
  mtext.code71 = 9;  // bottom right
  const WorldBox bottomRight = TextBox(mtext);
  EXPECT_NEAR(static_cast<double>(bottomRight.min.x), -10, 1e-9);
  EXPECT_NEAR(static_cast<double>(bottomRight.max.y), 1.86 * 2, 1e-9);
}

// A quarter turn takes (x, y) to (-y, x), so the MTEXT corner (10, -1.86) lands on (1.86, 10). For
// the fit text, 40 - 2 × 3.42 gives 33.16, and its lift points to negative x, giving -1.71.
TEST(TextLayout, FootprintsTurnAsTheTextIsPainted) {
  // A one-line MTEXT 10 wide and 1.86 high from its top-left corner, turned by
  // its direction when it has one, else by its group 50.
  TTextBlk mtext = Text(QStringLiteral("a"), 1, 0, 0, {0, 0, 0});
  mtext.mtflag = true;
  mtext.code41 = 10;
  mtext.code71 = 1;
  // A fit "ABCD" of height 1 ending at (0, 40): 3.42 long and lifted 0.855
  // (both doubled), laid towards its first point.
  TTextBlk fit = Text(QStringLiteral("ABCD"), 1, 5, 0, {0, 0, 0}, {0, 40, 0});
  const struct {
    const char* what;
    TTextBlk text;
    double code50;
    TAcadPoint direction;
    WorldBox box;
  } cases[] = {
      {"MTEXT by 50", mtext, 90, {0, 0, 0}, {{0, 0, 0}, {1.86, 10, 0}}},
      {"MTEXT by its direction", mtext, 0, {0, 1, 0}, {{0, 0, 0}, {1.86, 10, 0}}},
      {"MTEXT direction over 50", mtext, 90, {1, 0, 0}, {{0, -1.86, 0}, {10, 0, 0}}},
      {"fit by its points", fit, 0, {0, 40, 0}, {{-1.71, 33.16, 0}, {0, 40, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTextBlk t = c.text;
    t.code50 = c.code50;
    // One field serves two purposes: MTEXT reads pt11 as its direction, the fit text as its end
    // point. The fit row therefore has to repeat (0, 40), or this line would wipe the point it was
    // built with.
    t.pt11 = c.direction;
    const WorldBox box = TextBox(t);
    EXPECT_NEAR(static_cast<double>(box.min.x), static_cast<double>(c.box.min.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(box.min.y), static_cast<double>(c.box.min.y), 1e-9);
    EXPECT_NEAR(static_cast<double>(box.max.x), static_cast<double>(c.box.max.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(box.max.y), static_cast<double>(c.box.max.y), 1e-9);
  }
}

}  // namespace
