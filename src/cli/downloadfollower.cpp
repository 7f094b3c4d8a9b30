#include "downloadfollower.h"

#include "terminaltext.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace corvina {

namespace {

// Sums of sizes that peers named stop at the largest count rather than wrap.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

QString textOf(const QVariantMap &entry, const char *key)
{
    return entry.value(QLatin1StringView(key)).toString();
}

qint64 numberOf(const QVariantMap &entry, const char *key)
{
    return entry.value(QLatin1StringView(key)).toLongLong();
}

bool hasEnded(const QString &state)
{
    return state == u"complete" || state == u"stopped" || state == u"failed";
}

bool isUnderWay(const QString &state)
{
    return state == u"connecting" || state == u"receiving";
}

} // namespace

DownloadFollower::DownloadFollower(const QList<qulonglong> &ids, QTextStream &out, QTextStream &err,
                                   Form form, QObject *parent)
    : QObject(parent), m_ids(ids), m_out(out), m_err(err), m_form(form)
{
    // A script's forms never draw progress: every change is a line.
    if (m_form != Form::Words)
        m_progress.setEnabled(false);
}

void DownloadFollower::takeList(const QList<QVariantMap> &entries)
{
    QList<qulonglong> present;
    for (const QVariantMap &entry : entries) {
        present.append(entry.value(QStringLiteral("id")).toULongLong());
        take(entry);
    }
    for (qulonglong id : std::as_const(m_ids)) {
        if (!present.contains(id) && !m_removed.contains(id))
            m_removed.append(id);
    }
    check();
}

void DownloadFollower::take(const QVariantMap &entry)
{
    const qulonglong id = entry.value(QStringLiteral("id")).toULongLong();
    if (!m_ids.contains(id))
        return;
    m_entries.insert(id, entry);
    const QString state = textOf(entry, "state");
    if (m_progress.isShown() || m_toldState.value(id) == state)
        return;
    m_toldState.insert(id, state);
    switch (m_form) {
    case Form::Words: {
        const QString status = textOf(entry, "status");
        m_out << visibleText(textOf(entry, "name")) << u'\t'
              << (status.isEmpty() ? tr("대기") : status) << u'\t'
              << (numberOf(entry, "received") < 0 ? QString()
                                                  : QString::number(numberOf(entry, "received")))
              << Qt::endl;
        break;
    }
    case Form::Plain:
        m_out << id << u'\t' << visibleText(textOf(entry, "name")) << u'\t' << state << u'\t'
              << textOf(entry, "reason") << u'\t' << numberOf(entry, "received") << u'\t'
              << numberOf(entry, "size") << u'\t' << visibleText(textOf(entry, "target"))
              << Qt::endl;
        break;
    case Form::Json: {
        const QJsonObject event{{QStringLiteral("id"), qint64(id)},
                                {QStringLiteral("name"), textOf(entry, "name")},
                                {QStringLiteral("state"), state},
                                {QStringLiteral("reason"), textOf(entry, "reason")},
                                {QStringLiteral("received"), numberOf(entry, "received")},
                                {QStringLiteral("size"), numberOf(entry, "size")},
                                {QStringLiteral("target"), textOf(entry, "target")}};
        m_out << QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)) << Qt::endl;
        break;
    }
    }
}

void DownloadFollower::entryChanged(const QVariantMap &entry)
{
    if (m_done)
        return;
    take(entry);
    showProgress();
    check();
}

void DownloadFollower::entryRemoved(qulonglong id)
{
    if (m_done || !m_ids.contains(id))
        return;
    m_removed.append(id);
    check();
}

void DownloadFollower::queueRunningChanged(bool running)
{
    if (m_done || running)
        return;
    // Nothing of ours is under way and the queue fetches nothing more:
    // what still waits would wait for ever.
    for (qulonglong id : std::as_const(m_ids)) {
        if (!m_removed.contains(id) && isUnderWay(textOf(m_entries.value(id), "state")))
            return;
    }
    m_stopped = true;
    check();
}

void DownloadFollower::showProgress()
{
    qint64 received = 0;
    qint64 total = 0;
    bool totalKnown = true;
    int ended = 0;
    QString current;
    for (qulonglong id : std::as_const(m_ids)) {
        const QVariantMap entry = m_entries.value(id);
        const QString state = textOf(entry, "state");
        const qint64 size = numberOf(entry, "size");
        received = saturatingAdd(received, qMax<qint64>(numberOf(entry, "received"), 0));
        if (size < 0)
            totalKnown = false;
        total = saturatingAdd(total, qMax<qint64>(size, 0));
        if (m_removed.contains(id) || hasEnded(state))
            ++ended;
        if (isUnderWay(state))
            current = visibleText(textOf(entry, "name"));
    }
    m_progress.show(received, totalKnown ? total : -1, ended, int(m_ids.size()), current);
}

void DownloadFollower::check()
{
    if (m_done)
        return;
    bool allEnded = true;
    for (qulonglong id : std::as_const(m_ids)) {
        if (!m_removed.contains(id) && !hasEnded(textOf(m_entries.value(id), "state")))
            allEnded = false;
    }
    if (!allEnded && !m_stopped)
        return;
    m_done = true;
    m_progress.finish();
    Q_EMIT done();
}

DownloadFollower::Outcome DownloadFollower::outcome() const
{
    bool all = true;
    for (qulonglong id : m_ids) {
        if (m_removed.contains(id) || textOf(m_entries.value(id), "state") != u"complete")
            all = false;
    }
    if (all)
        return Outcome::AllComplete;
    return m_stopped ? Outcome::QueueStopped : Outcome::SomeNot;
}

void DownloadFollower::tellWhatFailed()
{
    for (qulonglong id : std::as_const(m_ids)) {
        const QVariantMap entry = m_entries.value(id);
        const QString state = textOf(entry, "state");
        if (state == u"complete")
            continue;
        const QString name = visibleText(textOf(entry, "name"));
        if (m_removed.contains(id))
            m_err << tr("%1: 목록에서 지워졌습니다").arg(name) << Qt::endl;
        else if (hasEnded(state))
            m_err << QStringLiteral("%1: %2 (%3)")
                         .arg(name, textOf(entry, "status"),
                              textOf(entry, "reason").isEmpty() ? state : textOf(entry, "reason"))
                  << Qt::endl;
    }
    if (m_stopped)
        m_err << tr("다운로드가 멈춰 있습니다. 'corvina-cli start'로 다시 시작하세요.") << Qt::endl;
}

} // namespace corvina
