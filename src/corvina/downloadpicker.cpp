#include "downloadpicker.h"

#include "browser/sharebrowser.h"
#include "common/asciitext.h"

#include "prompter.h"

#include <QCoreApplication>
#include <QTimer>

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

bool isProtected(const ShareRecord &record)
{
    return !trimBlanks(record.password).isEmpty();
}

} // namespace

DownloadPicker::DownloadPicker(DownloadOrders &orders, Prompter &prompter, QObject *parent)
    : QObject(parent), m_orders(orders), m_prompter(prompter)
{}

void DownloadPicker::askSingleFilePassword(const ShareRecord &record,
                                           std::function<void(std::optional<QString>)> done)
{
    if (!isProtected(record))
        return done(QString());
    const std::optional<QString> typed =
        m_prompter.input(Texts::tr("비공개 파일"), passwordPrompt(), QString(), true);
    const QString password = typed ? trimBlanks(*typed) : QString();
    if (password.isEmpty())
        return done(std::nullopt);
    PasswordVerification *verdict = m_orders.verify({record}, password, this);
    connect(verdict, &PasswordVerification::finished, this, [this, verdict, record, done] {
        verdict->deleteLater();
        if (!verdict->matches(record)) {
            m_prompter.information(wrongPassword());
            return done(std::nullopt);
        }
        done(verdict->password());
    });
}

void DownloadPicker::place(const PlannedDownload &file, ExistingFile existing,
                           const QString &password)
{
    const DownloadOrders::Placed placed = m_orders.place(file, existing, password);
    if (!placed.notQueued) {
        if (m_walk)
            m_walk->queued.append(placed.id);
        return;
    }
    const NotQueued &n = *placed.notQueued;
    if (n.reason == NotQueuedReason::AlreadyListed) {
        Q_EMIT entryInTheWay(n.entryId);
        m_prompter.information(Texts::tr("이미 '%1'님의 \"%2\"파일은\n다운로드 목록에 있습니다.")
                                   .arg(elidedPeerText(n.owner), elidedPeerText(n.name, 80)));
    } else if (n.reason == NotQueuedReason::SameTarget) {
        Q_EMIT entryInTheWay(n.entryId);
        m_prompter.information(
            Texts::tr("다운로드 목록의 다른 파일이 이미 같은 곳에 저장됩니다:\n%1").arg(n.target));
    }
}

void DownloadPicker::queueSingleFile(const ShareRecord &record, const QString &localTarget,
                                     bool overwrite, const QString &password)
{
    const PlannedDownload file{record, localTarget};
    const DownloadOrders::Placed placed =
        m_orders.place(file, overwrite ? ExistingFile::Overwrite : ExistingFile::Resume, password);
    if (placed.notQueued) {
        const QString folder = localTarget.section(u'/', 0, -2);
        // Told as any other file of a walk is.
        Walk none;
        none.folder = folder;
        m_walk = none;
        place(file, overwrite ? ExistingFile::Overwrite : ExistingFile::Resume, password);
        m_walk.reset();
        m_orders.placed({}, folder);
        return;
    }
    m_orders.placed({placed.id}, localTarget.section(u'/', 0, -2));
}

void DownloadPicker::queueFiles(const ShareBrowser &source, const QList<ShareRecord> &chosen,
                                const DownloadDestination &destination)
{
    DownloadChoice choice;
    choice.records = chosen;
    Walk walk;
    walk.plan = m_orders.plan(source, choice, destination.folder);
    walk.folder = destination.folder;
    walk.existing = destination.overwrite ? ExistingFile::Overwrite : ExistingFile::Resume;
    start(std::move(walk));
}

void DownloadPicker::queueNode(const ShareBrowser &source, ShareFolderTree::NodeId node, int tag,
                               const DownloadDestination &destination)
{
    DownloadChoice choice;
    choice.node = node;
    choice.tag = tag;
    Walk walk;
    // Planned before the first prompt: while one waits, answers may change
    // the request.
    walk.plan = m_orders.plan(source, choice, destination.folder);
    walk.folder = destination.folder;
    walk.existing = destination.overwrite ? ExistingFile::Overwrite : ExistingFile::Resume;
    walk.tellWhenEmpty = true;
    start(std::move(walk));
}

void DownloadPicker::start(Walk walk)
{
    if (m_walk) {
        m_waiting.append(std::move(walk));
        return;
    }
    m_walk = std::move(walk);
    proceed();
}

void DownloadPicker::judge(const QString &password)
{
    QList<ShareRecord> rest;
    for (qsizetype i = m_walk->next; i < m_walk->plan.files.size(); ++i) {
        if (isProtected(m_walk->plan.files[i].record))
            rest.append(m_walk->plan.files[i].record);
    }
    m_walk->remembered = password;
    if (m_walk->verdict)
        m_walk->verdict->deleteLater();
    m_walk->verdict = m_orders.verify(rest, password, this);
    connect(m_walk->verdict, &PasswordVerification::finished, this, &DownloadPicker::proceed);
}

void DownloadPicker::proceed()
{
    Walk &w = *m_walk;
    while (w.next < w.plan.files.size()) {
        while (w.walk < w.plan.walkEnds.size() && w.next >= w.plan.walkEnds[w.walk])
            ++w.walk;
        const PlannedDownload &file = w.plan.files[w.next];
        if (isProtected(file.record)) {
            // The password typed last, judged for what follows, unless it
            // was judged already.
            if (!w.remembered.isEmpty() && (!w.verdict || w.verdict->password() != w.remembered)) {
                judge(w.remembered);
                return;
            }
            const bool fits = !w.remembered.isEmpty() && w.verdict->matches(file.record);
            if (!fits && !w.promptedForNext) {
                const std::optional<QString> typed =
                    m_prompter.input(Texts::tr("%1님의 \"%2\"")
                                         .arg(elidedPeerText(file.record.owner),
                                              elidedPeerText(file.record.name, 80)),
                                     passwordPrompt(), QString(), true);
                w.promptedForNext = true;
                w.remembered = typed ? trimBlanks(*typed) : QString();
                continue; // judged on the next round
            }
            if (!fits) {
                w.promptedForNext = false;
                if (m_prompter.question(wrongPassword() + u'\n' + Texts::tr("계속 진행할까요?"))) {
                    ++w.next; // skipped
                    continue;
                }
                // No ends this walk; of the root's, only this owner's.
                w.next = w.plan.perOwner && w.walk < w.plan.walkEnds.size()
                             ? w.plan.walkEnds[w.walk]
                             : w.plan.files.size();
                continue;
            }
        }
        w.promptedForNext = false;
        // A file already in the list is told there, and counts as handed over.
        place(file, w.existing, isProtected(file.record) ? w.remembered : QString());
        ++w.handedOver;
        ++w.next;
    }
    finish();
}

void DownloadPicker::finish()
{
    Walk w = std::move(*m_walk);
    m_walk.reset();
    if (w.verdict)
        w.verdict->deleteLater();
    m_orders.placed(w.queued, w.folder);
    if (w.tellWhenEmpty && w.handedOver == 0)
        m_prompter.information(Texts::tr("다운받을 파일이 하나도 없습니다"));
    Q_EMIT walkFinished();
    if (!m_waiting.isEmpty()) {
        Walk next = m_waiting.takeFirst();
        QTimer::singleShot(0, this,
                           [this, next = std::move(next)]() mutable { start(std::move(next)); });
    }
}

} // namespace corvina
