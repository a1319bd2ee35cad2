#include "model/unicode_escapes.h"

#include "platform/code_page.h"

#include <QHash>
#include <utility>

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

// One pass from left to right; the text before an escape is copied once. An
// escape that decodes to a backslash joins the "U+XXXX" right behind it into
// the next escape, as decoding the rewritten string again would.
bool DecodeUnicodeEscapesIn(QString& text) {
  static const QString kEscape = QStringLiteral("\\U+");
  qsizetype at = text.indexOf(kEscape);
  if (at < 0) return false;
  const QStringView source(text);
  QString decodedText;
  decodedText.reserve(text.size());
  // Escapes decoded before decoding stopped are replaced wherever they occur.
  QHash<QString, char16_t> decoded;
  bool stopped = false;
  bool replaced = false;
  qsizetype from = 0;
  QString taken;
  for (; at >= 0; at = text.indexOf(kEscape, from)) {
    decodedText.append(source.mid(from, at - from));
    taken = source.mid(at, 7).toString();
    from = at + taken.size();
    for (;;) {
      char16_t code = decoded.value(taken, 0);
      if (code == 0 && !stopped) {
        code = static_cast<char16_t>(HexValue(QStringView(taken).mid(3)));
        if (code != 0) decoded.insert(taken, code);
        stopped = code == 0;
      }
      if (code == 0) {
        decodedText.append(u'\\');
        from -= taken.size() - 1;
        break;
      }
      replaced = true;
      if (code != u'\\' || stopped || !source.mid(from).startsWith(u"U+")) {
        decodedText.append(QChar(code));
        break;
      }
      taken = QLatin1Char('\\') + source.mid(from, 6).toString();
      from += taken.size() - 1;
    }
  }
  if (!replaced) return false;
  decodedText.append(source.mid(from));
  text = std::move(decodedText);
  return true;
}

bool DecodeMultibyteEscapesIn(QString& text) {
  static const QString kEscape = QStringLiteral("\\M+");
  constexpr int kCodePages[] = {932, 950, 949, 1361, 936};
  qsizetype at = text.indexOf(kEscape);
  if (at < 0) return false;
  const QStringView source(text);
  QString decodedText;
  decodedText.reserve(text.size());
  qsizetype from = 0;
  bool replaced = false;
  for (; at >= 0; at = text.indexOf(kEscape, from)) {
    decodedText.append(source.mid(from, at - from));
    const QStringView taken = source.mid(at, 8);
    QString character;
    const char16_t page = taken.size() == 8 ? taken[3].unicode() : 0;
    if (page >= u'1' && page <= u'5') {
      const unsigned bytes = HexValue(taken.mid(4));
      if (bytes != 0 && taken.size() == 8) {
        character = DecodeDoubleByteCharacter(kCodePages[page - u'1'], static_cast<unsigned char>(bytes >> 8),
                                              static_cast<unsigned char>(bytes & 0xFF));
      }
    }
    if (character.isEmpty()) {
      decodedText.append(u'\\');
      from = at + 1;
      continue;
    }
    decodedText.append(character);
    replaced = true;
    from = at + taken.size();
  }
  if (!replaced) return false;
  decodedText.append(source.mid(from));
  text = std::move(decodedText);
  return true;
}

QString ShownName(const QString& storedName) {
  QString shown = storedName;
  DecodeUnicodeEscapesIn(shown);
  DecodeMultibyteEscapesIn(shown);
  return shown;
}

void DecodeUnicodeEscapes(DynArray<TTextBlk>& texts) {
  for (TTextBlk& text : texts) {
    if (!text.str.contains(u'\\')) continue;
    DecodeUnicodeEscapesIn(text.str);
    DecodeMultibyteEscapesIn(text.str);
  }
}
