/*
 * Turns dropped URLs into local paths, decoding the percent escapes straight to bytes so that no
 * text codec alters a name.
 */
#include "browser/dropped_files.h"

std::vector<QByteArray> DroppedLocalPaths(const QList<QUrl>& urls) {
  std::vector<QByteArray> paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.startsWith('/')) paths.push_back(path);
  }
  return paths;
}
