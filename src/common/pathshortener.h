#pragma once

#include <QString>

class QFontMetrics;

namespace corvina {

// Fits a path into width pixels: keeps the root (or the drive, "C:\") and
// the file name and replaces the leading folders, one after another, by
// ".../" (or "...\"). When even that is too wide, its middle is elided.
// Native paths use '/', paths of the wire form ("Z:\...") '\'.
QString shortenPath(const QString &path, const QFontMetrics &metrics, int width);

} // namespace corvina
