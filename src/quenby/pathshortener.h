#pragma once

#include <QString>

class QFontMetrics;

namespace quenby {

// Fits a path into width pixels: keeps the root and the file name and
// replaces the leading folders, one after another, by ".../". When even
// "/.../name" is too wide, its middle is elided.
QString shortenPath(const QString &path, const QFontMetrics &metrics, int width);

} // namespace quenby
