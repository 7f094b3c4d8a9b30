#pragma once

#include <QByteArray>
#include <QString>

// Bytes that differ from one position to the next, the same for a seed.
QByteArray patternBytes(qsizetype size, quint32 seed);

// A whole file's bytes, or "(missing)".
QByteArray fileBytes(const QString &path);
// Writes a whole file, making its folders; false when that failed.
bool writeFile(const QString &path, const QByteArray &data);

// A file of the given size that holds only the tail (its last bytes) and a
// hole before it.
bool writeSparseFile(const QString &path, qint64 size, const QByteArray &tail);
