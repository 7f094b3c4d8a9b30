#include "downloads/downloadpicker.h"

#include "browser/sharelistmodel.h"
#include "browser/sharetreemodel.h"
#include "common/asciitext.h"
#include "downloads/downloadengine.h"
#include "registry/sharepassword.h"
#include "sharelists/passwordfield.h"

#include "prompter.h"

namespace corvina {

namespace {

const QString PasswordPrompt = QString::fromUtf16(u"파일의 접근권한 암호: ");

QString wrongPassword()
{
    return QString::fromUtf16(u"비밀번호가 일치하지 않습니다.");
}

} // namespace

std::optional<QString> localPiece(const QString &piece)
{
    QString name = piece;
    name.remove(u':');
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return std::nullopt;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return name;
}

std::optional<QString> localFolderOf(const QString &wireFolder)
{
    QStringList parts = wireFolder.split(u'\\');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the folder's trailing separator
    QStringList local;
    for (const QString &part : std::as_const(parts)) {
        const std::optional<QString> piece = localPiece(part);
        if (!piece)
            return std::nullopt;
        local.append(*piece);
    }
    return local.join(u'/');
}

bool PasswordCheck::protects(const ShareRecord &record) const
{
    return !trimBlanks(record.password).isEmpty();
}

bool PasswordCheck::matches(const ShareRecord &record, const QString &typed)
{
    const QString field = trimBlanks(record.password);
    if (field.isEmpty())
        return true;
    const QString key =
        field + QChar(0) + record.ownerIp + QChar(0) + record.directory + QChar(0) + typed;
    auto it = m_results.constFind(key);
    if (it != m_results.constEnd())
        return *it;
    bool result;
    if (isPasswordVerifier(field))
        result = sharePasswordVerifier(typed, record.ownerIp, record.directory) == field;
    else // an older peer sends the password scrambled
        result = unscramblePassword(field) == typed;
    m_results.insert(key, result);
    return result;
}

DownloadPicker::DownloadPicker(DownloadEngine &engine, const ShareListModel &list,
                               const ShareTreeModel &tree)
    : m_engine(engine), m_list(list), m_tree(tree)
{}

QString DownloadPicker::scrambledFor(const ShareRecord &record) const
{
    return m_check.protects(record) ? scramblePassword(m_remembered) : QString();
}

std::optional<QString> DownloadPicker::singleFilePassword(const ShareRecord &record,
                                                          Prompter &prompter)
{
    if (!m_check.protects(record))
        return QString();
    const std::optional<QString> typed =
        prompter.input(QString::fromUtf16(u"비공개 파일"), PasswordPrompt, QString(), true);
    const QString password = typed ? trimBlanks(*typed) : QString();
    if (password.isEmpty())
        return std::nullopt;
    if (!m_check.matches(record, password)) {
        prompter.information(wrongPassword());
        return std::nullopt;
    }
    return scramblePassword(password);
}

void DownloadPicker::queueSingleFile(const ShareRecord &record, const QString &localTarget,
                                     bool overwrite, const QString &password)
{
    m_engine.addDownload(record.name, record.owner, record.ownerIp, record.directory, localTarget,
                         overwrite, password);
    m_engine.showList();
}

DownloadPicker::Step DownloadPicker::offer(const ShareRecord &record, const QString &localTarget,
                                           bool overwrite, Prompter &prompter)
{
    if (m_check.protects(record) && !m_check.matches(record, m_remembered)) {
        m_remembered.clear();
        const std::optional<QString> typed =
            prompter.input(elidedPeerText(record.owner) + QString::fromUtf16(u"님의 \"") +
                               elidedPeerText(record.name, 80) + u'"',
                           PasswordPrompt, QString(), true);
        m_remembered = typed ? trimBlanks(*typed) : QString();
        if (!m_check.matches(record, m_remembered)) {
            return prompter.question(wrongPassword() + u'\n' +
                                     QString::fromUtf16(u"계속 진행할까요?"))
                       ? Step::Skipped
                       : Step::Stop;
        }
    }
    // A file already in the list is told there, and counts as handed over.
    m_engine.addDownload(record.name, record.owner, record.ownerIp, record.directory, localTarget,
                         overwrite, scrambledFor(record));
    ++m_handedOver;
    return Step::Queued;
}

void DownloadPicker::queueFiles(const QList<int> &rows, const DownloadDestination &destination,
                                Prompter &prompter)
{
    m_remembered.clear();
    QList<int> ordered = rows;
    std::sort(ordered.begin(), ordered.end());
    // A copy: while a prompt waits, answers may change the list.
    QList<ShareRecord> chosen;
    for (int row : std::as_const(ordered)) {
        if (row >= 0 && row < m_list.rowCount())
            chosen.append(m_list.record(row));
    }
    for (const ShareRecord &record : std::as_const(chosen)) {
        const std::optional<QString> name = localPiece(record.name);
        if (!name)
            continue; // a name that would leave the folder: not handed over
        if (offer(record, destination.folder + u'/' + *name, destination.overwrite, prompter) ==
            Step::Stop)
            break;
    }
    m_engine.showList();
}

void DownloadPicker::queueNode(const QModelIndex &node, int tag,
                               const DownloadDestination &destination, Prompter &prompter)
{
    m_remembered.clear();
    m_handedOver = 0;
    // Copies: while a prompt waits, answers may change the views.
    const int image = m_tree.imageIndex(node);
    const QList<ShareRecord> records = m_list.records();
    const ShareTreeModel::NodePath where = m_tree.nodePath(node);
    const QString nodeText = m_tree.data(node).toString();
    QStringList owners;
    for (int r = 0; r < m_tree.rowCount(node); ++r)
        owners.append(m_tree.data(m_tree.index(r, 0, node)).toString());

    // Every row of one owner, below destination/owner/folder-without-':'.
    const auto walkOwner = [&](const QString &owner) {
        const std::optional<QString> ownerPiece = localPiece(owner);
        for (const ShareRecord &record : records) {
            if (record.owner != owner)
                continue;
            const std::optional<QString> folder = localFolderOf(record.directory);
            const std::optional<QString> name = localPiece(record.name);
            if (!ownerPiece || !folder || !name)
                continue;
            const QString target = destination.folder + u'/' + *ownerPiece + u'/' +
                                   (folder->isEmpty() ? QString() : *folder + u'/') + *name;
            if (offer(record, target, destination.overwrite, prompter) == Step::Stop)
                return;
        }
    };

    if (image == ShareTreeModel::RootImage) {
        // Each owner on its own: No ends only that owner's walk.
        for (const QString &owner : std::as_const(owners)) {
            walkOwner(owner);
            m_engine.showList();
        }
    } else if (image == ShareTreeModel::OwnerImage) {
        walkOwner(where.owner);
    } else if (image >= ShareTreeModel::DriveImage) {
        const std::optional<QString> nodePiece = localPiece(nodeText);
        for (const ShareRecord &record : records) {
            if (record.owner != where.owner || !nodePiece)
                continue;
            const bool own = record.directory == where.path;
            if (tag == 1 ? !own : !record.directory.startsWith(where.path))
                continue;
            const std::optional<QString> rest =
                localFolderOf(record.directory.mid(where.path.size()));
            const std::optional<QString> name = localPiece(record.name);
            if (!rest || !name)
                continue;
            const QString target = destination.folder + u'/' + *nodePiece + u'/' +
                                   (rest->isEmpty() ? QString() : *rest + u'/') + *name;
            if (offer(record, target, destination.overwrite, prompter) == Step::Stop)
                break;
        }
    }
    m_engine.showList();
    if (m_handedOver == 0)
        prompter.information(QString::fromUtf16(u"다운받을 파일이 하나도 없습니다"));
}

} // namespace corvina
