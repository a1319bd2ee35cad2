#pragma once

#include <QByteArray>
#include <QString>

// Every part of Korvale that reads a drawing (the probes, the reader, the
// outside converter) takes its path as text. A path whose bytes are not
// UTF-8 cannot be written as text, so it is reached through a link that
// Korvale makes in a folder of its own: the link has the file's readable name
// (so extension, captions and converted names come out right) and points at
// the file's exact bytes, so it opens that file and no other.

// The alias folder beside the conversion folder: <parent of it>/names.
QString AliasFolderBeside(const QString& conversionFolder);

// A text path that opens `rawPath`: the path itself when plain, otherwise a
// link in `aliasFolder` (one subfolder per source path). Empty when no link
// can be made.
QString OpeningPath(const QByteArray& rawPath, const QString& aliasFolder);

// Removes the links and their subfolders from `aliasFolder`, and nothing
// else: a file that is not a link stays where it is.
void DeleteAliases(const QString& aliasFolder);

// The status cell of a drawing whose name no link could carry.
QString UnopenableNameText();
