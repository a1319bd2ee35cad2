/*
 * Builds a D-Bus name from a ProgID one dot-separated element at a time, escaping each character
 * by its UTF-8 bytes.
 */
#include "cad/bus_name.h"

#include <QList>
#include <QStringList>

namespace {

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

QString EscapeElement(const QString& element) {
  if (element.isEmpty()) return QStringLiteral("_");
  QString out;
  bool first = true;
  for (const char32_t c : element.toUcs4()) {
    const bool digit = c >= '0' && c <= '9';
    // In "23" the leading 2 becomes "_32" and the 3 stays, giving "_323".
    if (IsAsciiLetterOrDigit(c) && !(first && digit)) {
      out += QChar(char16_t(c));
    } else {
      for (const char byte : QString::fromUcs4(&c, 1).toUtf8()) {
        // Without the unsigned char cast, bytes from 0x80 up could sign-extend and print more than
        // two digits.
        out += QStringLiteral("_%1").arg(unsigned(static_cast<unsigned char>(byte)), 2, 16, QLatin1Char('0')).toUpper();
      }
    }
    first = false;
  }
  return out;
}

}  // namespace

QString ProgIdToBusName(const QString& progId) {
  QString name = QStringLiteral("org.korvale.ProgId");
  for (const QString& element : progId.split(QLatin1Char('.'))) name += QLatin1Char('.') + EscapeElement(element);
  if (name.size() > 255) return QString();
  return name;
}
