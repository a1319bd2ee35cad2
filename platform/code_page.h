#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// The "system ANSI code page" of the Windows systems Korvale serves: Shift-JIS
// as Microsoft extends it (CP932).
inline constexpr int kAnsiCodePage = 932;

// How the bytes of a text file are turned into text.
enum class TextEncoding { AnsiCodePage, Utf8 };

// Undecodable bytes become U+FFFD; these never fail.
QString DecodeCp932(std::string_view bytes);
QString DecodeUtf8(std::string_view bytes);
QString DecodeText(std::string_view bytes, TextEncoding encoding);

// Characters that CP932 cannot hold become "?", as the Windows conversion does.
QByteArray EncodeCp932(const QString& text);

// Number of bytes the text takes in CP932.
int Cp932ByteCount(const QString& text);

// The character that two bytes make in a double-byte code page (932, 936,
// 949, 950 or 1361); empty when the code page is unknown or the bytes do not
// make exactly one character there.
QString DecodeDoubleByteCharacter(int codePage, unsigned char lead, unsigned char trail);

// Whether the bytes are well-formed UTF-8 (ASCII included).
bool IsWellFormedUtf8(std::string_view bytes);
// Whether every byte sequence is a character of CP932.
bool DecodesCleanlyAsCp932(std::string_view bytes);
