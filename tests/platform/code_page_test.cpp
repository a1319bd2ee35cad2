/*
 * Checks conversion between QString and CP932 or UTF-8 bytes: round trips, byte counts and what
 * takes the place of input that cannot be converted.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Cp932RoundTripsJapaneseAndCountsBytes) {
  const struct {
    const char16_t* text;
    int bytes;
  } cases[] = {
      {u"abc", 3}, {u"あいう", 6}, {u"ｱｲｳ", 3}, {u"①Ⅱ", 4}, {u"表示", 4}, {u"", 0},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const QByteArray bytes = EncodeCp932(text);
    EXPECT_EQ(Cp932ByteCount(text), c.bytes);
    EXPECT_EQ(DecodeCp932(std::string_view(bytes.constData(), bytes.size())), text);
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  // The emoji is two UTF-16 units but one character, so it gives one question mark and the euro
  // sign gives the other.
  EXPECT_EQ(EncodeCp932(QStringLiteral("a€😀b")), QByteArray("a??b"));
}

TEST(CodePage, InvalidBytesBecomeReplacementCharacters) {
  // 0x82 is a lead byte whose trail byte is missing.
  EXPECT_EQ(DecodeCp932("\x82"), QString(QChar(QChar::ReplacementCharacter)));
  EXPECT_EQ(DecodeCp932("x\xA0y"), QStringLiteral("x\uFFFDy"));
  EXPECT_EQ(DecodeUtf8("x\xFFy"), QStringLiteral("x\uFFFDy"));
  EXPECT_EQ(DecodeText("\xE3\x81\x82", TextEncoding::Utf8), QStringLiteral("あ"));
  EXPECT_EQ(DecodeText("\x82\xA0", TextEncoding::AnsiCodePage), QStringLiteral("あ"));
}

}  // namespace
