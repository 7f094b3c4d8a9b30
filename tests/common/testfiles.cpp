/*
 * Makes test files with repeatable contents and reads them back.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <vector>

QByteArray patternBytes(qsizetype size, quint32 seed)
{
    // One word more than size / 4 covers the remainder: size 10 gives 3 words, or 12 bytes, of
    // which 10 are copied.
    std::vector<quint32> words(size_t(size / 4 + 1));
    QRandomGenerator(seed).fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), size);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

bool writeSparseFile(const QString &path, qint64 size, const QByteArray &tail)
{
    QFile file(path);
    // The tail must fit within size, or the seek goes negative and fails. Missing folders are not
    // created here.
    return file.open(QIODevice::WriteOnly) && file.resize(size) && file.seek(size - tail.size()) &&
           file.write(tail) == tail.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
