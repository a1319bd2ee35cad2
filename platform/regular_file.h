#pragma once

#include <QByteArray>
#include <QString>

// Files in a user's folder may be anything a name can stand for: a FIFO
// whose open never returns, a device, a folder. Korvale reads only regular
// files, and decides by what it opened, not by the name, so that nothing
// swapped in between the look and the open gets read.

// Opens `path` (its exact bytes; links followed) for reading without ever
// blocking. Returns the descriptor, in blocking mode again, when it is a
// regular file; -1 otherwise (errno is EINVAL for anything but a regular file).
int OpenRegularFile(const QByteArray& path);
int OpenRegularFile(const QString& path);

// The whole content of a regular file of at most `limit` bytes; nothing when
// it is not a regular file, cannot be read or is larger.
bool ReadRegularFile(const QByteArray& path, qint64 limit, QByteArray& content);

// Whether `path` names nothing, or a regular file that is no link: the only
// places where Korvale writes a file of its own.
bool IsWritablePlace(const QByteArray& path);

// Writes `content` to `path` only where IsWritablePlace holds and an old
// file may be written: through a new file beside it, renamed over the old one
// when complete (keeping its permissions), so that neither a link planted
// meanwhile nor a failure halfway leaves anything but the old file or the new
// one. False on any failure, the temporary file removed.
bool ReplaceFileContent(const QByteArray& path, const QByteArray& content);
