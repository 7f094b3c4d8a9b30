#include "downloadpicker.h"

#include "browser/sharelistmodel.h"
#include "browser/sharetreemodel.h"
#include "common/asciitext.h"
#include "registry/sharepassword.h"

#include "prompter.h"
#include <QCoreApplication>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(DownloadPicker)
};

QString passwordPrompt()
{
    return Texts::tr("파일의 접근권한 암호: ");
}

QString wrongPassword()
{
    return Texts::tr("비밀번호가 일치하지 않습니다.");
}

} // namespace

DownloadPicker::DownloadPicker(DownloadEngine &engine, Prompter &prompter)
    : m_engine(engine), m_prompter(prompter)
{}

QString DownloadPicker::scrambledFor(const ShareRecord &record) const
{
    return m_check.protects(record) ? scramblePassword(m_remembered) : QString();
}

std::optional<QString> DownloadPicker::singleFilePassword(const ShareRecord &record)
{
    if (!m_check.protects(record))
        return QString();
    const std::optional<QString> typed =
        m_prompter.input(Texts::tr("비공개 파일"), passwordPrompt(), QString(), true);
    const QString password = typed ? trimBlanks(*typed) : QString();
    if (password.isEmpty())
        return std::nullopt;
    if (!m_check.matches(record, password)) {
        m_prompter.information(wrongPassword());
        return std::nullopt;
    }
    return scramblePassword(password);
}

void DownloadPicker::add(const ShareRecord &record, const QString &localTarget, bool overwrite,
                         const QString &password)
{
    const DownloadEngine::Addition addition =
        m_engine.addDownload(record.name, record.owner, record.ownerIp, record.directory,
                             localTarget, overwrite, password);
    switch (addition.outcome) {
    case DownloadEngine::Addition::Outcome::Added:
        return;
    case DownloadEngine::Addition::Outcome::AlreadyListed:
        m_engine.pointOut(addition.id);
        m_prompter.information(
            Texts::tr("이미 '%1'님의 \"%2\"파일은\n다운로드 목록에 있습니다.")
                .arg(elidedPeerText(record.owner), elidedPeerText(record.name, 80)));
        return;
    case DownloadEngine::Addition::Outcome::SameTarget:
        m_engine.pointOut(addition.id);
        m_prompter.information(
            Texts::tr("다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:\n%1")
                .arg(localTarget));
        return;
    }
}

void DownloadPicker::queueSingleFile(const ShareRecord &record, const QString &localTarget,
                                     bool overwrite, const QString &password)
{
    add(record, localTarget, overwrite, password);
    m_engine.handOver();
}

DownloadPicker::Step DownloadPicker::offer(const PlannedDownload &planned, bool overwrite)
{
    const ShareRecord &record = planned.record;
    if (m_check.protects(record) && !m_check.matches(record, m_remembered)) {
        m_remembered.clear();
        const std::optional<QString> typed = m_prompter.input(
            Texts::tr("%1님의 \"%2\"")
                .arg(elidedPeerText(record.owner), elidedPeerText(record.name, 80)),
            passwordPrompt(), QString(), true);
        m_remembered = typed ? trimBlanks(*typed) : QString();
        if (!m_check.matches(record, m_remembered)) {
            return m_prompter.question(wrongPassword() + u'\n' + Texts::tr("계속 진행할까요?"))
                       ? Step::Skipped
                       : Step::Stop;
        }
    }
    // A file already in the list is told there, and counts as handed over.
    add(record, planned.localTarget, overwrite, scrambledFor(record));
    ++m_handedOver;
    return Step::Queued;
}

DownloadPicker::Step DownloadPicker::walk(const QList<PlannedDownload> &plan, bool overwrite)
{
    for (const PlannedDownload &planned : plan) {
        if (offer(planned, overwrite) == Step::Stop)
            return Step::Stop;
    }
    return Step::Queued;
}

void DownloadPicker::queueFiles(const QList<ShareRecord> &chosen,
                                const DownloadDestination &destination)
{
    m_remembered.clear();
    walk(planFiles(chosen, destination), destination.overwrite);
    m_engine.handOver();
}

void DownloadPicker::queueNode(const ShareListModel &list, const ShareTreeModel &tree,
                               const QModelIndex &node, int tag,
                               const DownloadDestination &destination)
{
    m_remembered.clear();
    m_handedOver = 0;
    // Planned before the first prompt: while one waits, answers may change
    // the views.
    const NodePlan plan = planNode(list, tree, node, tag, destination);
    for (const QList<PlannedDownload> &files : plan.walks) {
        // Each owner on its own: No ends only that owner's walk.
        const Step step = walk(files, destination.overwrite);
        if (plan.perOwner)
            m_engine.handOver();
        else if (step == Step::Stop)
            break;
    }
    m_engine.handOver();
    if (m_handedOver == 0)
        m_prompter.information(Texts::tr("다운받을 파일이 하나도 없습니다"));
}

} // namespace corvina
