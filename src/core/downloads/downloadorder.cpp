#include "downloads/downloadorder.h"

#include "browser/sharebrowser.h"
#include "common/asciitext.h"
#include "common/logging.h"
#include "common/workerpool.h"
#include "registry/sharepassword.h"
#include "sharelists/passwordfield.h"

#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QTimer>

#include <algorithm>

namespace corvina {

QString notQueuedToken(NotQueuedReason reason)
{
    switch (reason) {
    case NotQueuedReason::UnsafeName:
        return QStringLiteral("unsafe-name");
    case NotQueuedReason::NotListed:
        return QStringLiteral("not-listed");
    case NotQueuedReason::Ambiguous:
        return QStringLiteral("ambiguous");
    case NotQueuedReason::AlreadyListed:
        return QStringLiteral("already-listed");
    case NotQueuedReason::SameTarget:
        return QStringLiteral("same-target");
    case NotQueuedReason::Exists:
        return QStringLiteral("exists");
    case NotQueuedReason::PasswordNeeded:
        return QStringLiteral("password-needed");
    case NotQueuedReason::WrongPassword:
        break;
    }
    return QStringLiteral("wrong-password");
}

bool OrderPlan::anyProtected() const
{
    return std::any_of(files.begin(), files.end(), [](const PlannedDownload &p) {
        return !trimBlanks(p.record.password).isEmpty();
    });
}

namespace {

NotQueued notQueued(const QString &path, NotQueuedReason reason, const QString &target = {})
{
    NotQueued n;
    n.path = path;
    n.reason = reason;
    n.target = target;
    return n;
}

bool isProtected(const ShareRecord &record)
{
    return !trimBlanks(record.password).isEmpty();
}

// What a password is judged against for a record: its field 7 with the
// salt of its verifier, and the password.
QString verificationKey(const ShareRecord &record, const QString &password)
{
    return trimBlanks(record.password) + QChar(0) + record.ownerIp + QChar(0) + record.directory +
           QChar(0) + password;
}

bool judge(const QString &key)
{
    const QStringList parts = key.split(QChar(0));
    const QString &field = parts.value(0);
    const QString &password = parts.value(3);
    if (isPasswordVerifier(field))
        return sharePasswordVerifier(password, parts.value(1), parts.value(2)) == field;
    return unscramblePassword(field) == password; // an older peer sends it scrambled
}

QString fullPath(const ShareRecord &r)
{
    return r.directory + r.name;
}

bool isBareName(const QString &name)
{
    const QString inner = name.endsWith(u'\\') ? name.chopped(1) : name;
    return !inner.contains(u'\\');
}

} // namespace

// Shared with the pool's jobs: the results judged so far, and the service
// while it lives.
struct DownloadOrders::Shared
{
    QMutex mutex;
    QHash<QString, bool> judged;      // under mutex
    DownloadOrders *orders = nullptr; // under mutex
    quint64 nextVerification = 1;     // main thread
    struct Waiting
    {
        QPointer<PasswordVerification> verification;
        QStringList keys;
        int jobsLeft = 0;
    };
    QHash<quint64, Waiting> waiting; // main thread
};

DownloadOrders::DownloadOrders(DownloadEngine &engine, WorkerPool &pool,
                               std::function<void(const QString &folder)> noteFolder,
                               QObject *parent)
    : QObject(parent), m_engine(engine), m_pool(pool), m_noteFolder(std::move(noteFolder)),
      m_shared(std::make_shared<Shared>())
{
    m_shared->orders = this;
}

DownloadOrders::~DownloadOrders()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->orders = nullptr;
}

OrderPlan DownloadOrders::plan(const ShareBrowser &source, const DownloadChoice &choice,
                               const QString &folder) const
{
    OrderPlan result;
    const DownloadDestination destination{folder, true};
    const QList<ShareRecord> &records = source.records();
    const auto planned = [&result](const ShareRecord &r) {
        return std::any_of(result.files.begin(), result.files.end(),
                           [&r](const PlannedDownload &p) { return p.record == r; });
    };
    const auto unsafe = [&](const ShareRecord &r) {
        result.notPlanned.append(notQueued(fullPath(r), NotQueuedReason::UnsafeName));
    };
    const auto planFolderNode = [&](ShareFolderTree::NodeId node, int tag, bool onlyOwner) {
        const NodePlan nodes = planNode(records, source.tree(), node, tag, destination);
        result.perOwner = result.perOwner || nodes.perOwner;
        for (const QList<PlannedDownload> &walk : nodes.walks) {
            for (const PlannedDownload &p : walk) {
                if (!onlyOwner || choice.owner.isEmpty() || p.record.ownerIp == choice.owner)
                    result.files.append(p);
            }
            result.walkEnds.append(int(result.files.size()));
        }
    };

    if (!choice.records.isEmpty()) {
        result.files = planFiles(choice.records, destination);
        for (const ShareRecord &r : choice.records) {
            if (!planned(r))
                unsafe(r);
        }
        result.walkEnds.append(int(result.files.size()));
    }
    if (source.tree().isNode(choice.node)) {
        planFolderNode(choice.node, choice.tag, false);
        // What lies in the node but cannot become a local name is said.
        const ShareFolderTree::NodePath where = source.tree().nodePath(choice.node);
        const bool root = source.tree().kind(choice.node) == ShareFolderTree::Kind::Root;
        for (const ShareRecord &r : records) {
            const bool inside = root || (r.owner == where.owner &&
                                         (choice.tag == 1 ? r.directory == where.path
                                                          : r.directory.startsWith(where.path)));
            if (inside && !planned(r))
                unsafe(r);
        }
    }
    for (const QString &name : choice.names) {
        const auto ours = [&choice](const ShareRecord &r) {
            return choice.owner.isEmpty() || r.ownerIp == choice.owner;
        };
        // A file by its full path, or by a name only one file has.
        QList<ShareRecord> files;
        if (!name.endsWith(u'\\')) {
            for (const ShareRecord &r : records) {
                if (ours(r) && (isBareName(name) ? r.name == name : fullPath(r) == name))
                    files.append(r);
            }
        }
        if (files.size() == 1) {
            const QList<PlannedDownload> one = planFiles(files, destination);
            if (one.isEmpty())
                unsafe(files.first());
            result.files += one;
            continue;
        }
        if (files.size() > 1) {
            QStringList paths;
            for (const ShareRecord &r : std::as_const(files))
                paths.append(fullPath(r));
            NotQueued several = notQueued(name, NotQueuedReason::Ambiguous);
            several.candidates = paths;
            result.notPlanned.append(several);
            continue;
        }
        // A folder: by its full path (with or without its '\'), or by a
        // name only one folder has.
        const QString inner = name.endsWith(u'\\') ? name.chopped(1) : name;
        QStringList folders;
        QString owner;
        for (const ShareRecord &r : records) {
            if (!ours(r))
                continue;
            QString match;
            if (isBareName(name)) {
                // The deepest folder of that name on the record's way down.
                const QStringList parts = r.directory.split(u'\\', Qt::SkipEmptyParts);
                const qsizetype at = parts.lastIndexOf(inner);
                if (at >= 0)
                    match = parts.mid(0, at + 1).join(u'\\') + u'\\';
            } else if (r.directory.startsWith(inner + u'\\')) {
                match = inner + u'\\';
            }
            if (!match.isEmpty() && !folders.contains(match)) {
                folders.append(match);
                owner = r.owner;
            }
        }
        if (folders.size() > 1) {
            NotQueued several = notQueued(name, NotQueuedReason::Ambiguous);
            several.candidates = folders;
            result.notPlanned.append(several);
            continue;
        }
        const ShareFolderTree::NodeId node = folders.isEmpty()
                                                 ? ShareFolderTree::NoNode
                                                 : source.tree().folderNode(owner, folders.first());
        if (node == ShareFolderTree::NoNode) {
            result.notPlanned.append(notQueued(name, NotQueuedReason::NotListed));
            continue;
        }
        const qsizetype before = result.files.size();
        planFolderNode(node, choice.withSubfolders ? 2 : 1, true);
        for (const ShareRecord &r : records) {
            const bool inside =
                ours(r) && (choice.withSubfolders ? r.directory.startsWith(folders.first())
                                                  : r.directory == folders.first());
            if (inside && std::none_of(result.files.begin() + before, result.files.end(),
                                       [&r](const PlannedDownload &p) { return p.record == r; }))
                unsafe(r);
        }
    }
    if (result.walkEnds.isEmpty() || result.walkEnds.last() != result.files.size())
        result.walkEnds.append(int(result.files.size()));
    return result;
}

PasswordVerification *DownloadOrders::verify(const QList<ShareRecord> &records,
                                             const QString &password, QObject *parent)
{
    auto *verification = new PasswordVerification(password, parent);
    QStringList missing;
    {
        QMutexLocker lock(&m_shared->mutex);
        for (const ShareRecord &r : records) {
            if (!isProtected(r))
                continue;
            const QString key = verificationKey(r, password);
            const auto known = m_shared->judged.constFind(key);
            if (known != m_shared->judged.constEnd())
                verification->m_results.insert(key, *known);
            else if (!missing.contains(key))
                missing.append(key);
        }
    }
    if (missing.isEmpty()) {
        QTimer::singleShot(0, verification, &PasswordVerification::finished);
        return verification;
    }
    // In slices, so that the pool's threads share the derivations.
    constexpr qsizetype Slice = 16;
    const quint64 id = m_shared->nextVerification++;
    Shared::Waiting &waiting = m_shared->waiting[id];
    waiting.verification = verification;
    waiting.keys = missing;
    for (qsizetype from = 0; from < missing.size(); from += Slice) {
        const QStringList slice = missing.mid(from, Slice);
        ++waiting.jobsLeft;
        const bool queued = m_pool.start(QRunnable::create([shared = m_shared, id, slice] {
            QHash<QString, bool> results;
            for (const QString &key : slice)
                results.insert(key, judge(key));
            QMutexLocker lock(&shared->mutex);
            shared->judged.insert(results);
            if (DownloadOrders *orders = shared->orders)
                QMetaObject::invokeMethod(
                    orders,
                    [shared, id] {
                        const auto it = shared->waiting.find(id);
                        if (it == shared->waiting.end() || --it->jobsLeft > 0)
                            return;
                        const Shared::Waiting done = *it;
                        shared->waiting.erase(it);
                        if (!done.verification)
                            return;
                        QMutexLocker results(&shared->mutex);
                        for (const QString &key : done.keys)
                            done.verification->m_results.insert(key, shared->judged.value(key));
                        results.unlock();
                        Q_EMIT done.verification->finished();
                    },
                    Qt::QueuedConnection);
        }));
        if (!queued) {
            // No worker for it: judged here, as the pool would have.
            --waiting.jobsLeft;
            QMutexLocker lock(&m_shared->mutex);
            for (const QString &key : slice)
                m_shared->judged.insert(key, judge(key));
        }
    }
    if (waiting.jobsLeft == 0) {
        QMutexLocker lock(&m_shared->mutex);
        for (const QString &key : std::as_const(waiting.keys))
            verification->m_results.insert(key, m_shared->judged.value(key));
        m_shared->waiting.remove(id);
        lock.unlock();
        QTimer::singleShot(0, verification, &PasswordVerification::finished);
    }
    return verification;
}

bool PasswordVerification::matches(const ShareRecord &record) const
{
    if (!isProtected(record))
        return true;
    return m_results.value(verificationKey(record, m_password), false);
}

DownloadOrders::Placed DownloadOrders::place(const PlannedDownload &file, ExistingFile existing,
                                             const QString &password)
{
    const ShareRecord &r = file.record;
    Placed result;
    if (existing == ExistingFile::Keep && QFileInfo::exists(file.localTarget)) {
        result.notQueued = notQueued(fullPath(r), NotQueuedReason::Exists, file.localTarget);
        return result;
    }
    const DownloadEngine::Addition addition =
        m_engine.addDownload(r.name, r.owner, r.ownerIp, r.directory, file.localTarget,
                             existing == ExistingFile::Overwrite,
                             isProtected(r) ? scramblePassword(password) : QString());
    if (addition.added()) {
        result.id = addition.id;
        return result;
    }
    const DownloadEntry *inTheWay = m_engine.list().entryWithId(addition.id);
    NotQueued told = notQueued(fullPath(r),
                               addition.outcome == DownloadEngine::Addition::Outcome::AlreadyListed
                                   ? NotQueuedReason::AlreadyListed
                                   : NotQueuedReason::SameTarget,
                               file.localTarget);
    told.entryId = addition.id;
    told.entryTarget = inTheWay ? inTheWay->localTarget : QString();
    told.owner = r.owner;
    told.name = r.name;
    result.notQueued = told;
    return result;
}

void DownloadOrders::placed(const QList<quint64> &ids, const QString &folder)
{
    if (m_noteFolder && !folder.isEmpty())
        m_noteFolder(folder);
    // Added files start the queue at once, whatever stopped it before.
    m_engine.runQueue();
    if (!ids.isEmpty())
        Q_EMIT entriesQueued(ids);
}

DownloadOrder *DownloadOrders::order(const OrderPlan &plan, const QString &folder,
                                     ExistingFile existing, const QString &password,
                                     QObject *parent)
{
    auto *order = new DownloadOrder(parent);
    order->notQueued = plan.notPlanned;
    const auto queueAll = [this, order, plan, folder, existing,
                           password](const PasswordVerification *verification) {
        for (const PlannedDownload &file : plan.files) {
            if (isProtected(file.record) &&
                (!verification || !verification->matches(file.record))) {
                order->notQueued.append(notQueued(fullPath(file.record),
                                                  password.isEmpty()
                                                      ? NotQueuedReason::PasswordNeeded
                                                      : NotQueuedReason::WrongPassword,
                                                  file.localTarget));
                continue;
            }
            const Placed one = place(file, existing, password);
            if (one.notQueued)
                order->notQueued.append(*one.notQueued);
            else
                order->queued.append(one.id);
        }
        placed(order->queued, folder);
        Q_EMIT order->finished();
    };
    if (!plan.anyProtected() || password.isEmpty()) {
        QTimer::singleShot(0, order, [queueAll] { queueAll(nullptr); });
        return order;
    }
    QList<ShareRecord> records;
    for (const PlannedDownload &file : plan.files)
        records.append(file.record);
    PasswordVerification *verification = verify(records, password, order);
    connect(verification, &PasswordVerification::finished, order,
            [queueAll, verification] { queueAll(verification); });
    return order;
}

} // namespace corvina
