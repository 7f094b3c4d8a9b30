#pragma once

#include "downloads/downloadorder.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvina {

class Prompter;
class ShareBrowser;

// The window's way from the user's choice in the remote browser to entries
// of the download queue: the password prompts and questions, in the
// system's order, over the core's download order. Passwords are judged off
// the main thread: a walk waits (the window answering meanwhile) while a
// typed password is checked against the files still to come, then goes on.
class DownloadPicker : public QObject
{
    Q_OBJECT
public:
    DownloadPicker(DownloadOrders &orders, Prompter &prompter, QObject *parent = nullptr);

    // One file: asks for its password when it has one and judges it; then
    // done(password) with the password as typed (empty for a file without
    // one; queueSingleFile scrambles it), or nothing when the download stops (cancelled or empty:
    // silently; wrong: told).
    void askSingleFilePassword(const ShareRecord &record,
                               std::function<void(std::optional<QString>)> done);
    // Queues one file at the target the user confirmed.
    void queueSingleFile(const ShareRecord &record, const QString &localTarget, bool overwrite,
                         const QString &password);

    // Several chosen records, in list order, into the destination folder.
    void queueFiles(const ShareBrowser &source, const QList<ShareRecord> &chosen,
                    const DownloadDestination &destination);
    // The files of a node of the folder tree; tag 1 the node's own files,
    // tag 2 with everything below it. Tells when there was none.
    void queueNode(const ShareBrowser &source, ShareFolderTree::NodeId node, int tag,
                   const DownloadDestination &destination);
    // A walk waits for a password's verdict.
    bool isBusy() const { return m_walk.has_value(); }

Q_SIGNALS:
    // An entry that waits or runs stood in the way of a file asked for.
    void entryInTheWay(quint64 id);
    // The walk is over (every file handed over, skipped or stopped).
    void walkFinished();

private:
    struct Walk
    {
        OrderPlan plan;
        QString folder;
        ExistingFile existing = ExistingFile::Overwrite;
        bool tellWhenEmpty = false;
        qsizetype next = 0;
        int walk = 0;                            // which of the plan's walks
        QString remembered;                      // the password typed last
        PasswordVerification *verdict = nullptr; // of the one judged last
        bool promptedForNext = false;            // asked for the file at next
        QList<quint64> queued;
        int handedOver = 0;
    };
    void start(Walk walk);
    // Goes on from where the walk stands until it is over or waits.
    void proceed();
    // Judges the password against the protected files still to come, then
    // proceeds.
    void judge(const QString &password);
    void finish();
    // Hands one file to the queue; an entry in the way is pointed out.
    void place(const PlannedDownload &file, ExistingFile existing, const QString &password);

    DownloadOrders &m_orders;
    Prompter &m_prompter;
    std::optional<Walk> m_walk;
    QList<Walk> m_waiting; // commands given while a walk waited
};

} // namespace corvina
