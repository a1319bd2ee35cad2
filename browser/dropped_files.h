#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <vector>

// The local files among dropped URLs, as the bytes of their paths: a name
// that is not UTF-8 arrives percent-encoded and survives as it is. Other URLs
// are left out.
std::vector<QByteArray> DroppedLocalPaths(const QList<QUrl>& urls);
