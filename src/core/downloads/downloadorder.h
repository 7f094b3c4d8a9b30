#pragma once

#include "browser/sharefoldertree.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadplan.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace corvina {

class ShareBrowser;
class WorkerPool;

// What a caller chose to fetch from a request's records, in one of the
// forms its front end has.
struct DownloadChoice
{
    // Rows of the list (the window's selection), each into the folder.
    QList<ShareRecord> records;
    // A node of the folder tree: its own files (tag 1) or everything below
    // it (tag 2), below a folder named after the node.
    ShareFolderTree::NodeId node = ShareFolderTree::NoNode;
    int tag = 2;
    // Names as a script gives them: a file's full path on its owner
    // ("Z:\srv\a.doc"); a bare name ("a.doc") that one file alone has; a
    // folder ("Z:\srv\docs\", the same without its trailing '\', or a bare
    // folder name ending in '\').
    QStringList names;
    // A folder named takes its sub-folders too.
    bool withSubfolders = true;
    // With names: only the files of the computer at this address.
    QString owner;
};

// What to do with a file that is already at its local target.
enum class ExistingFile {
    Overwrite, // fetched anew from its start
    Resume,    // continued from its length
    Keep,      // not queued ("exists")
};

// Why a chosen file was not queued; tokens for scripts with
// notQueuedToken().
enum class NotQueuedReason {
    UnsafeName,     // its name or folder cannot be a local name
    NotListed,      // no record has that path or name
    Ambiguous,      // several records have that name
    AlreadyListed,  // an entry that waits or runs fetches it
    SameTarget,     // an entry that waits or runs writes its local file
    Exists,         // its local file exists, and ExistingFile::Keep
    PasswordNeeded, // it is protected and no password was given
    WrongPassword,  // the password given is not its own
};
QString notQueuedToken(NotQueuedReason reason);

struct NotQueued
{
    QString path; // as the caller named it, or the record's full path
    NotQueuedReason reason = NotQueuedReason::NotListed;
    QString target;         // the local target it would have had
    quint64 entryId = 0;    // the entry in the way
    QString entryTarget;    // that entry's local target
    QStringList candidates; // Ambiguous: the paths that have that name
    QString owner, name;    // AlreadyListed: the owner's and the file's names
};

// The plan of an order: every file with its local target, and what could
// not be planned.
struct OrderPlan
{
    QList<PlannedDownload> files;
    QList<NotQueued> notPlanned;
    // The folder tree walks of a node, owner by owner (the window asks its
    // questions owner by owner).
    QList<int> walkEnds; // files.mid(previous end, end) is one walk
    bool perOwner = false;
    bool anyProtected() const;
};

// Which passwords are right for which files, judged off the main thread: a
// verifier is a key derivation, and a folder of thousands of protected
// sub-folders would hold the program for half a minute. Each distinct
// (verifier, owner, folder, password) is derived once for the life of the
// service. finished() follows once, also when nothing needed deriving.
class PasswordVerification : public QObject
{
    Q_OBJECT
public:
    bool matches(const ShareRecord &record) const;
    const QString &password() const { return m_password; }

Q_SIGNALS:
    void finished();

private:
    friend class DownloadOrders;
    explicit PasswordVerification(QString password, QObject *parent)
        : QObject(parent), m_password(std::move(password))
    {}
    QString m_password;
    QHash<QString, bool> m_results;
};

// One queueing of planned files: checks the password off the main thread
// where a file needs it, then hands the files to the queue. finished()
// follows once, with queued and notQueued filled.
class DownloadOrder : public QObject
{
    Q_OBJECT
public:
    QList<quint64> queued;
    QList<NotQueued> notQueued;

Q_SIGNALS:
    void finished();

private:
    friend class DownloadOrders;
    explicit DownloadOrder(QObject *parent) : QObject(parent) {}
};

// The one way from a caller's choice to entries of the download queue, for
// every front end: the window adds only its questions, the bus only
// converts, the command line only follows and prints.
class DownloadOrders : public QObject
{
    Q_OBJECT
public:
    DownloadOrders(DownloadEngine &engine, WorkerPool &pool,
                   std::function<void(const QString &folder)> noteFolder,
                   QObject *parent = nullptr);
    ~DownloadOrders() override;

    // Where each chosen file goes below the folder (absolute, cleaned), and
    // what cannot be planned. Cheap: no file is looked at, no password
    // judged.
    OrderPlan plan(const ShareBrowser &source, const DownloadChoice &choice,
                   const QString &folder) const;

    // Judges the password for every protected file among these; the
    // caller owns the result (parented to parent).
    PasswordVerification *verify(const QList<ShareRecord> &records, const QString &password,
                                 QObject *parent);

    // One file for the queue, its password already judged (scrambled here;
    // empty for none): queued, or why not.
    struct Placed
    {
        quint64 id = 0;
        std::optional<NotQueued> notQueued;
    };
    Placed place(const PlannedDownload &file, ExistingFile existing, const QString &password);
    // The queue runs with what was placed, whatever stopped it before, and
    // the front ends hear that these entries came.
    void placed(const QList<quint64> &ids, const QString &folder);

    // The whole order at once: the password (plain, as typed; empty for
    // none) for every protected file, judged off the main thread. A file
    // whose password is wrong is not queued (WrongPassword).
    DownloadOrder *order(const OrderPlan &plan, const QString &folder, ExistingFile existing,
                         const QString &password, QObject *parent);

Q_SIGNALS:
    // Entries came through an order: a front end may show the list.
    void entriesQueued(const QList<quint64> &ids);

private:
    struct Shared;
    DownloadEngine &m_engine;
    WorkerPool &m_pool;
    std::function<void(const QString &)> m_noteFolder;
    std::shared_ptr<Shared> m_shared;
};

} // namespace corvina
