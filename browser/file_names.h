#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Linux file names are bytes. A name whose bytes are UTF-8 is shown as it is;
// any other name (old Japanese archives unpack with code page 932 names) is
// shown decoded as code page 932, and its bytes are kept for opening it.

// Whether Qt's own file functions reach the file by this name's QString,
// that is whether the bytes are UTF-8 and come back unchanged.
bool IsPlainName(const QByteArray& bytes);

// The caption of one name: UTF-8 when plain, code page 932 otherwise.
QString DisplayName(const QByteArray& name);

// A whole path shown name by name, so that one odd folder name does not
// spoil the rest.
QString DisplayPath(const QByteArray& path);

// folder + "/" + name, without doubling the "/" of the root.
QByteArray JoinPath(const QByteArray& folder, const QByteArray& name);

// The path a location field's text names, as bytes: an absolute path, "~"
// for the home folder, a file: URL, or a path relative to `currentFolder`
// (none: empty). Cleaned of "." and "..". Empty for an empty text.
QByteArray LocationPath(const QString& typed, const QByteArray& currentFolder);

// Absolute (against the working folder), without "." and empty names, with
// ".." taken back a level, and without a trailing "/" except for the root.
QByteArray CleanPath(const QByteArray& path);

// The folder part and the name part of a path ("/a/b.dxf" -> "/a", "b.dxf";
// "/b.dxf" -> "/", "b.dxf").
QByteArray FolderPart(const QByteArray& path);
QByteArray NamePart(const QByteArray& path);

// The bytes of an existing absolute path from its caption: the caption's own
// UTF-8 bytes when they name something, otherwise, name by name, the one
// entry of each folder whose caption matches. Nothing when a name is missing
// or two entries share a caption.
std::optional<QByteArray> ResolveDisplayPath(const QString& caption);

// Whether the path names a folder (links followed).
bool IsFolder(const QByteArray& path);
