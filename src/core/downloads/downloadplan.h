#pragma once

#include "sharelists/sharerecord.h"

#include "browser/sharefoldertree.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvina {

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

// Whether a local target lies beneath one of the folders chosen for
// downloads, every component below the folder a plain name that no peer's
// name could have made hidden ('.' first) or leading elsewhere ("..", ".",
// empty). What a restored list may write: a list file changed behind the
// program's back cannot make it write anywhere else (~/.profile).
bool liesInDownloadFolder(const QString &target, const QStringList &folders);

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

// One file of the user's choice and where it goes on this computer.
struct PlannedDownload
{
    ShareRecord record;
    QString localTarget;
};

// The chosen records in the given order, each straight into the
// destination folder; a name that would leave the folder is left out.
QList<PlannedDownload> planFiles(const QList<ShareRecord> &chosen,
                                 const DownloadDestination &destination);

// The files of a node of the folder tree; tag 1 the node's own files, tag
// 2 with everything below it. The root's files are walked owner by owner
// (each below a folder named after its owner); an owner's below a folder
// named after it; a drive's or folder's below a folder named after the
// node. A record whose pieces would leave the folder is left out.
struct NodePlan
{
    QList<QList<PlannedDownload>> walks;
    bool perOwner = false; // the root: one walk per owner
};
NodePlan planNode(const QList<ShareRecord> &records, const ShareFolderTree &tree,
                  ShareFolderTree::NodeId node, int tag, const DownloadDestination &destination);

} // namespace corvina
