/*
 * Builds real files, folders and links below one temporary folder, which goes away with the
 * fixture. The helpers return full paths and end the program through qFatal on failure, so a test
 * can use their results unchecked.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A folder tree for the registry tests. Paths are absolute and native.
class ShareFixture
{
public:
    ShareFixture()
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder");
    }

    QString path(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    // Writes a file of `size` bytes, creating its folders.
    QString file(const QString &relative, qint64 size = 0) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile out(full);
        // A size of 0 writes nothing and still passes, as 0 bytes were asked for.
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(size, 'x')) != size)
            qFatal("cannot write %s", qPrintable(full));
        return full;
    }

    QString folder(const QString &relative) const
    {
        const QString full = path(relative);
        if (!QDir().mkpath(full))
            qFatal("cannot create %s", qPrintable(full));
        return full;
    }

    QString link(const QString &target, const QString &relative) const
    {
        const QString full = path(relative);
        // The target is used as given, not looked up below the fixture's folder. Unlike file(),
        // this makes no parent folders.
        if (!QFile::link(target, full))
            qFatal("cannot link %s", qPrintable(full));
        return full;
    }

private:
    QTemporaryDir m_dir;
};
