#pragma once

#include "model/drawing_model.h"

// Replaces the "\U+XXXX" escapes of a DXF string by the characters they name.
// Decoding stops at the first escape whose four characters are not all
// hexadecimal digits or that names U+0000; that escape and the ones behind it
// stay as they are. Returns true when anything was replaced.
bool DecodeUnicodeEscapesIn(QString& text);

// Runs the decoding over the str of every text record of the array.
void DecodeUnicodeEscapes(DynArray<TTextBlk>& texts);
