#pragma once

#include "sharelists/sharerecord.h"

#include <QHash>
#include <QModelIndex>
#include <QString>

#include <optional>

namespace corvina {

class DownloadEngine;
class Prompter;
class ShareListModel;
class ShareTreeModel;

// Where chosen files go: a folder of this computer and what to do with a
// file that is there already.
struct DownloadDestination
{
    QString folder; // native, without a trailing separator
    bool overwrite = true;
};

// A piece of a local path that came from another computer (an owner's
// name, a folder, a file name), with ':' removed; nothing when it could
// lead out of the chosen folder or is no name at all: "..", ".", empty,
// holding '/' or a control character. A piece that starts with '.' gets
// '_' in its place, so that no peer makes a hidden file or folder (".config"
// with "autostart" below it in the home folder).
std::optional<QString> localPiece(const QString &piece);

// The local folder a record's wire folder ("C:\Share\Docs\") becomes below
// the destination: its components without ':' ("C/Share/Docs"); nothing
// when a component is refused. An empty folder gives an empty text.
std::optional<QString> localFolderOf(const QString &wireFolder);

// The password step of the downloads: whether what the user typed is a
// file's password, judged from the record's field 7 ("#" and a verifier,
// or an older peer's scrambled password). Each distinct (field, typed) pair
// is judged once.
class PasswordCheck
{
public:
    bool protects(const ShareRecord &record) const;
    bool matches(const ShareRecord &record, const QString &typed);

private:
    QHash<QString, bool> m_results;
};

// Turns the user's choice in the remote browser into entries of the
// download queue: the password prompts and questions, and the local targets
// below the chosen folder. Prompts go through the prompter.
class DownloadPicker
{
public:
    DownloadPicker(DownloadEngine &engine, const ShareListModel &list, const ShareTreeModel &tree);

    // One file: asks for its password when it has one. Nothing when the
    // download stops (cancelled or empty: silently; wrong: told); else the
    // password to send, scrambled (empty for a file without one).
    std::optional<QString> singleFilePassword(const ShareRecord &record, Prompter &prompter);
    void queueSingleFile(const ShareRecord &record, const QString &localTarget, bool overwrite,
                         const QString &password);

    // Several selected rows, in list order, into the destination folder.
    void queueFiles(const QList<int> &rows, const DownloadDestination &destination,
                    Prompter &prompter);
    // The files of a node of the folder tree; tag 1 the node's own files,
    // tag 2 with everything below it. Tells when there was none.
    void queueNode(const QModelIndex &node, int tag, const DownloadDestination &destination,
                   Prompter &prompter);

private:
    enum class Step { Queued, Skipped, Stop };
    // The password step of a walk, then the queue.
    Step offer(const ShareRecord &record, const QString &localTarget, bool overwrite,
               Prompter &prompter);
    QString scrambledFor(const ShareRecord &record) const;

    DownloadEngine &m_engine;
    const ShareListModel &m_list;
    const ShareTreeModel &m_tree;
    PasswordCheck m_check;
    QString m_remembered; // the password typed last in this command
    int m_handedOver = 0;
};

} // namespace corvina
