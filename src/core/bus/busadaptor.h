#pragma once

#include "downloads/downloadplan.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QList>
#include <QStringList>

#include <map>
#include <memory>

namespace corvina {

class CorvinaCore;
class ShareBrowser;

// Rows as they travel on the bus ("aas"): one string list a row. Spelled
// out in the slots and signals, where the bus reads the type by its name.
using BusTable = QList<QStringList>;

// The core's operations on the session bus, for corvina-cli and scripts.
// Every rule stays in the core: this converts arguments and results, and
// turns what the user would be told into the call's reply or error. The
// interface is described in org.example.corvina.Core.xml beside this file.
class BusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.corvina.Core")

public:
    // Lives as long as parent, an object of its own that the connection
    // exports.
    BusAdaptor(CorvinaCore &core, QDBusConnection bus, QObject *parent);
    ~BusAdaptor() override;

    // Exports the core on the bus under the program's service name; false
    // when the bus cannot be reached or the name is taken.
    static bool exportCore(CorvinaCore &core, QObject *host, QDBusConnection bus);

public Q_SLOTS:
    // workgroup, name, address
    QList<QStringList> Peers();
    // Asks a computer of the peer tree (by name or address) for its list;
    // returns at once with the request's id. RecordsAdded and AnswersEnded
    // follow with that id.
    qulonglong ListShares(const QString &computer, const QDBusMessage &message);
    // Searches every computer; the request's id, as ListShares.
    qulonglong Search(const QString &pattern, const QDBusMessage &message);
    // The rows of one of the caller's requests: name, size, comment,
    // folder, owner, owner address, protected ("1"/"0")
    QList<QStringList> Records(qulonglong request, const QDBusMessage &message);
    // Files of a request's rows (their full paths on the owner) into a
    // folder of this computer; the ids of the entries added.
    QList<qulonglong> QueueFiles(qulonglong request, const QString &ownerAddress,
                                 const QStringList &paths, const QString &targetFolder,
                                 bool overwrite, const QString &password,
                                 const QDBusMessage &message);
    // The files of an owner's folder in a request's rows, below a folder
    // named after it (withSubfolders: the folders below too), as the window
    // does; the ids of the entries added.
    QList<qulonglong> QueueFolder(qulonglong request, const QString &ownerAddress,
                                  const QString &folder, const QString &targetFolder,
                                  bool overwrite, bool withSubfolders, const QString &password,
                                  const QDBusMessage &message);
    // name, size, received, progress, status, local target, owner, owner
    // address, folder on the owner, id, state, reason
    QList<QStringList> Downloads();
    void StartAll();
    void Stop();
    // These entries are fetched again; the others that waited are stopped.
    void StartDownloads(const QList<qulonglong> &ids, const QDBusMessage &message);
    // Removes entries that are not connecting or transferring; the ids kept.
    QList<qulonglong> RemoveDownloads(const QList<qulonglong> &ids);
    // path, kind ("F" file, "D" folder), size, comment, protected ("1"/"0")
    QList<QStringList> Shares();
    void AddShare(const QString &path, const QString &comment, const QString &password,
                  const QDBusMessage &message);
    void RemoveShare(const QString &path, const QDBusMessage &message);
    void SetShareComment(const QString &path, const QString &comment, const QDBusMessage &message);
    void SetSharePassword(const QString &path, const QString &password,
                          const QDBusMessage &message);
    QStringList FurtherAddresses();
    // Takes the valid entries; the reasons of the refused ones.
    QStringList SetFurtherAddresses(const QStringList &entries);
    // What the network check finds: check, verdict, finding, advice. The
    // reply comes once this computer's own announcement came back or not.
    QList<QStringList> CheckNetwork(const QDBusMessage &message);
    // One computer asked for its list from a socket of its own: verdict,
    // finding, advice.
    QStringList Probe(const QString &address, const QDBusMessage &message);
    // The network this computer is on ("192.168.1.0/24 192.168.1.1
    // 00:11:22:33:44:55", empty without a LAN address), whether it shares
    // there ("1"/"0"), whether it shares on every network ("1"/"0").
    QStringList SharingNetwork();
    // Shares on the present network from now on; fails when the choice
    // could not be saved (it holds for this run).
    void AllowNetwork(const QDBusMessage &message);
    void ShareOnEveryNetwork(bool everywhere, const QDBusMessage &message);

Q_SIGNALS:
    void RecordsAdded(qulonglong request, const QList<QStringList> &records);
    void AnswersEnded(qulonglong request);
    void DownloadChanged(qulonglong id, const QStringList &entry);
    void QueueFinished();

private:
    // A list request or search of one caller on the bus.
    struct Request
    {
        QString caller; // the caller's unique bus name
        std::unique_ptr<ShareBrowser> browser;
    };
    // Requests a caller may hold at once, and all callers together: the
    // oldest goes first.
    static constexpr int RequestsPerCaller = 8;
    static constexpr int RequestsInAll = 64;

    void fail(const QDBusMessage &message, const char *error, const QString &text);
    ShareBrowser &newRequest(const QDBusMessage &message);
    // The caller's request with that id, or nothing after failing the call.
    ShareBrowser *callersRequest(qulonglong id, const QDBusMessage &message);
    void forgetCaller(const QString &caller);
    QList<qulonglong> queue(const QList<PlannedDownload> &plan, bool overwrite,
                            const QString &password, const QDBusMessage &message);
    QStringList downloadRow(int row) const;
    int shareRow(const QString &path) const;
    QString checkedFolder(const QString &folder) const;

    CorvinaCore &m_core;
    QDBusConnection m_bus; // where the calls come from and the late replies go
    std::map<qulonglong, Request> m_requests;
    QDBusServiceWatcher *m_callers = nullptr; // requests end with their caller
};

} // namespace corvina
