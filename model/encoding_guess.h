#pragma once

#include "platform/code_page.h"

#include <QString>

// Text often arrives in another encoding than a drawing's version implies:
// UTF-8 in an older file, Shift-JIS in a newer one.
struct EncodingChoice {
  TextEncoding encoding = TextEncoding::AnsiCodePage;
  // "UTF-8?" or "SJIS?" when the bytes overruled the version, else empty.
  QString mark;
};

// The version's encoding, unless the file's bytes say clearly otherwise: a
// file the version would read as code page 932 whose every byte is well-formed
// UTF-8 with some multi-byte characters is read as UTF-8; a file the version
// would read as UTF-8 that is not well-formed UTF-8 but decodes cleanly as
// code page 932 is read as code page 932. ASCII-only files keep the rule.
EncodingChoice ChooseTextEncoding(const QString& fileName, const QString& acadVer);
