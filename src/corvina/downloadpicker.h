#pragma once

#include "downloads/downloadengine.h"
#include "downloads/downloadplan.h"

#include <QModelIndex>
#include <QString>

#include <optional>

namespace corvina {

class Prompter;
class ShareListModel;
class ShareTreeModel;

// The window's way from the user's choice in the remote browser to entries
// of the download queue: the password prompts and questions, in the
// system's order, over the core's plan of local targets.
class DownloadPicker
{
public:
    DownloadPicker(DownloadEngine &engine, Prompter &prompter);

    // One file: asks for its password when it has one. Nothing when the
    // download stops (cancelled or empty: silently; wrong: told); else the
    // password to send, scrambled (empty for a file without one).
    std::optional<QString> singleFilePassword(const ShareRecord &record);
    void queueSingleFile(const ShareRecord &record, const QString &localTarget, bool overwrite,
                         const QString &password);

    // Several chosen records, in list order, into the destination folder.
    void queueFiles(const QList<ShareRecord> &chosen, const DownloadDestination &destination);
    // The files of a node of the folder tree; tag 1 the node's own files,
    // tag 2 with everything below it. Tells when there was none.
    void queueNode(const ShareListModel &list, const ShareTreeModel &tree, const QModelIndex &node,
                   int tag, const DownloadDestination &destination);

private:
    enum class Step { Queued, Skipped, Stop };
    // The password step of a walk, then the queue.
    Step offer(const PlannedDownload &planned, bool overwrite);
    Step walk(const QList<PlannedDownload> &plan, bool overwrite);
    // Hands one file to the queue; an entry in the way is pointed out.
    void add(const ShareRecord &record, const QString &localTarget, bool overwrite,
             const QString &password);
    QString scrambledFor(const ShareRecord &record) const;

    DownloadEngine &m_engine;
    Prompter &m_prompter;
    PasswordCheck m_check;
    QString m_remembered; // the password typed last in this command
    int m_handedOver = 0;
};

} // namespace corvina
