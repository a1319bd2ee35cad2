#include "model/unicode_escapes.h"

namespace {

// The four (or fewer, at the end of the string) characters as a hexadecimal
// number; 0 when any of them is not a hexadecimal digit.
unsigned HexValue(QStringView digits) {
  if (digits.isEmpty()) return 0;
  unsigned value = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    if (u >= u'a' && u <= u'f') digit = u - u'a' + 10;
    if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
    if (digit < 0) return 0;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

}  // namespace

bool DecodeUnicodeEscapesIn(QString& text) {
  static const QString kEscape = QStringLiteral("\\U+");
  bool replaced = false;
  for (;;) {
    const qsizetype at = text.indexOf(kEscape);
    if (at < 0) break;
    const QString taken = text.mid(at, 7);
    const unsigned code = HexValue(QStringView(taken).mid(3));
    if (code == 0) break;
    text.replace(taken, QString(QChar(static_cast<char16_t>(code))));
    replaced = true;
  }
  return replaced;
}

void DecodeUnicodeEscapes(DynArray<TTextBlk>& texts) {
  for (TTextBlk& text : texts) {
    if (text.str.contains(u'\\')) DecodeUnicodeEscapesIn(text.str);
  }
}
