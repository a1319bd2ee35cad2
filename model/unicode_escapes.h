#pragma once

#include "model/drawing_model.h"

// Replaces the "\U+XXXX" escapes of a DXF string by the characters they name.
// Decoding stops at the first escape whose four characters are not all
// hexadecimal digits or that names U+0000; that escape and the ones behind it
// stay as they are. Returns true when anything was replaced.
bool DecodeUnicodeEscapesIn(QString& text);

// Replaces the "\M+nXXXX" escapes of old Japanese and other East Asian
// drawings (n the code page: 1 = 932, 2 = 950, 3 = 949, 4 = 1361, 5 = 936;
// XXXX its two bytes in hexadecimal) by the character they name there. An
// escape that does not name a character stays as written. Returns true when
// anything was replaced.
bool DecodeMultibyteEscapesIn(QString& text);

// A layer or block name as lists and read-outs show it: both escapes
// decoded. Lookups keep using the stored name.
QString ShownName(const QString& storedName);

// Runs both decodings over the str of every text record of the array.
void DecodeUnicodeEscapes(DynArray<TTextBlk>& texts);
