#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace corvina {

struct FolderFile
{
    QString name;
    qint64 size = 0;

    bool operator==(const FolderFile &) const = default;
};

// The files a shared folder offers: the regular files directly inside it,
// hidden ones included, in the order the file system lists them. Sub-folders,
// special files (pipes, sockets, devices) and links whose target lies outside
// the folder are left out. Empty when the folder cannot be listed.
QList<FolderFile> listFolderFiles(const QString &folder);

// The same files, their names as the file system holds them (UTF-8 bytes,
// not checked), for callers that turn names into wire bytes without a
// QString between. visit returns false to stop.
void forEachFolderFileName(const QString &folder,
                           const std::function<bool(QByteArrayView name, qint64 size)> &visit);

// The files listFolderFiles gives, one at a time: the walk holds the folder
// open between its steps, so that an answer made as it goes keeps its place.
class FolderFileWalk
{
public:
    explicit FolderFileWalk(const QString &folder);
    ~FolderFileWalk();
    FolderFileWalk(const FolderFileWalk &) = delete;
    FolderFileWalk &operator=(const FolderFileWalk &) = delete;

    // Moves to the next offered file; false at the end (or when the folder
    // cannot be listed).
    bool next();
    // The current file's name as the file system holds it (until the next
    // step) and its size.
    QByteArrayView name() const { return m_name; }
    qint64 size() const { return m_size; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    QByteArrayView m_name;
    qint64 m_size = 0;
};

// Whether listFolderFiles(folder) would hold anything; stops at the first file.
bool folderOffersAnyFile(const QString &folder);

// Whether listFolderFiles(folder) would hold a file called name. Reads only
// that one entry.
bool isOfferedFolderFile(const QString &folder, const QString &name);
// The path itself is a regular file: not a link, whatever it leads to.
bool isRegularFileItself(const QString &path);

} // namespace corvina
