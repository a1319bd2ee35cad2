#include "model/unicode_escapes.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeEscapes, DecodeAsTheDrawingMeantThem) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("A\\U+3042B"), QStringLiteral("AあB")},
      {QStringLiteral("\\U+3042\\U+3044\\U+3042"), QStringLiteral("あいあ")},
      {QStringLiteral("\\U+65e5\\U+672C"), QStringLiteral("日本")},
      // Not four hexadecimal digits: left alone, and so is every escape behind it.
      {QStringLiteral("x\\U+30G0\\U+3042"), QStringLiteral("x\\U+30G0\\U+3042")},
      {QStringLiteral("\\U+0000\\U+3042"), QStringLiteral("\\U+0000\\U+3042")},
      // Fewer than four characters at the end still name a character.
      {QStringLiteral("a\\U+41"), QStringLiteral("aA")},
      {QStringLiteral("\\u+3042"), QStringLiteral("\\u+3042")},  // case-sensitive
      {QStringLiteral("\\U+"), QStringLiteral("\\U+")},
      {QString(), QString()},
      // An escape decoded before decoding stopped is replaced behind the stop too.
      {QStringLiteral("\\U+0041 \\U+ZZZZ \\U+0041\\U+0042"), QStringLiteral("A \\U+ZZZZ A\\U+0042")},
      {QStringLiteral("\\U+005C"), QStringLiteral("\\")},
      {QStringLiteral("\\U+005C\\U+005C"), QStringLiteral("\\\\")},
      {QStringLiteral("\\U+005CU+ZZZZ\\U+3042"), QStringLiteral("\\U+ZZZZ\\U+3042")},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input.toStdString());
    QString text = input;
    DecodeUnicodeEscapesIn(text);
    EXPECT_EQ(text, expected);
  }
}

TEST(UnicodeEscapes, AnEscapeThatSpellsAnotherEscapeEnds) {
  // U+005C is the backslash: the replaced text forms a new escape, decoded next.
  QString text = QStringLiteral("\\U+005CU+3042");
  DecodeUnicodeEscapesIn(text);
  EXPECT_EQ(text, QStringLiteral("あ"));
  text = QStringLiteral("\\U+005CU+005CU+3042x");
  DecodeUnicodeEscapesIn(text);
  EXPECT_EQ(text, QStringLiteral("あx"));
}

TEST(UnicodeEscapes, ALongRunOfDistinctEscapes) {
  QString text;
  QString expected;
  for (char16_t code = 0x4E00; code < 0x4E00 + 36'000; ++code) {
    text += QStringLiteral("\\U+%1").arg(static_cast<unsigned>(code), 4, 16, QLatin1Char('0'));
    expected += QChar(code);
  }
  EXPECT_TRUE(DecodeUnicodeEscapesIn(text));
  EXPECT_EQ(text, expected);
}

TEST(UnicodeEscapes, MultibyteEscapesByTheirCodePage) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("\\M+182A0\\M+182a2"), QStringLiteral("あい")},  // 1: Japanese, CP932
      {QStringLiteral("x\\M+2A4A4y"), QStringLiteral("x中y")},              // 2: Traditional Chinese, CP950
      {QStringLiteral("\\M+3B0A1"), QStringLiteral("가")},                   // 3: Korean, CP949
      {QStringLiteral("\\M+48861"), QStringLiteral("가")},                   // 4: Korean Johab
      {QStringLiteral("\\M+5C4E3"), QStringLiteral("你")},                   // 5: Simplified Chinese, CP936
      {QStringLiteral("\\m+182A0"), QStringLiteral("\\m+182A0")},          // case-sensitive
      // Broken escapes stay as written; good ones around them are decoded.
      {QStringLiteral("\\M+682A0\\M+182A0"), QStringLiteral("\\M+682A0あ")},  // no code page 6
      {QStringLiteral("\\M+1ZZZZ\\M+182A0"), QStringLiteral("\\M+1ZZZZあ")},  // not hexadecimal
      {QStringLiteral("\\M+10041"), QStringLiteral("\\M+10041")},              // two characters, not one
      {QStringLiteral("\\M+1FFFF"), QStringLiteral("\\M+1FFFF")},              // no character there
      {QStringLiteral("ab\\M+182A"), QStringLiteral("ab\\M+182A")},            // cut short at the end
      {QStringLiteral("\\M+"), QStringLiteral("\\M+")},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input.toStdString());
    QString text = input;
    const bool replaced = DecodeMultibyteEscapesIn(text);
    EXPECT_EQ(replaced, expected != input);
    EXPECT_EQ(text, expected);
  }
}

// Both forms in one drawing's texts, decoded as the drawing is read.
TEST(UnicodeEscapes, BothFormsInOneString) {
  DynArray<TTextBlk> texts(1);
  texts[0].str = QStringLiteral("\\U+3042\\M+182A2");
  DecodeUnicodeEscapes(texts);
  EXPECT_EQ(texts[0].str, QStringLiteral("あい"));
}

}  // namespace
