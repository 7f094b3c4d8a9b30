#include "downloadfollower.h"

#include "terminaltext.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace corvina {

namespace {

// Sums of sizes that peers named stop at the largest count rather than wrap.
qint64 saturated(__int128 sum)
{
    return sum > std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max()
                                                    : qint64(sum);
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
    for (qulonglong id : m_ids) {
        if (!m_idSet.contains(id)) {
            m_idSet.insert(id);
            m_seen.insert(id, {});
            count(Seen{}, +1);
        }
    }
    // A script's forms never draw progress: every change is a line.
    if (m_form != Form::Words)
        m_progress.setEnabled(false);
}

void DownloadFollower::count(const Seen &seen, int sign)
{
    m_received += sign * __int128(qMax<qint64>(seen.received, 0));
    m_total += sign * __int128(qMax<qint64>(seen.size, 0));
    m_unknownSizes += seen.size < 0 ? sign : 0;
    m_done += seen.done ? sign : 0;
    m_underWay += seen.underWay ? sign : 0;
}

void DownloadFollower::update(qulonglong id, const Seen &now)
{
    Seen &seen = m_seen[id];
    count(seen, -1);
    seen = now;
    count(seen, +1);
}

void DownloadFollower::takeList(const QList<QVariantMap> &entries)
{
    QSet<qulonglong> present;
    for (const QVariantMap &entry : entries) {
        present.insert(entry.value(QStringLiteral("id")).toULongLong());
        take(entry);
    }
    for (qulonglong id : std::as_const(m_ids)) {
        if (!present.contains(id) && !m_removed.contains(id)) {
            m_removed.insert(id);
            Seen seen = m_seen.value(id);
            seen.done = true;
            seen.underWay = false;
            update(id, seen);
        }
    }
    check();
}

void DownloadFollower::take(const QVariantMap &entry)
{
    const qulonglong id = entry.value(QStringLiteral("id")).toULongLong();
    if (!m_idSet.contains(id))
        return;
    m_entries.insert(id, entry);
    const QString state = textOf(entry, "state");
    if (!m_removed.contains(id)) {
        const Seen now{numberOf(entry, "received"), numberOf(entry, "size"), hasEnded(state),
                       isUnderWay(state)};
        if (now.underWay && !m_seen.value(id).underWay)
            m_current = visibleText(textOf(entry, "name"));
        update(id, now);
    }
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
    if (m_finished)
        return;
    take(entry);
    showProgress();
    check();
}

void DownloadFollower::entryRemoved(qulonglong id)
{
    if (m_finished || !m_idSet.contains(id) || m_removed.contains(id))
        return;
    m_removed.insert(id);
    // It ends as it was last seen.
    Seen seen = m_seen.value(id);
    seen.done = true;
    seen.underWay = false;
    update(id, seen);
    check();
}

void DownloadFollower::queueRunningChanged(bool running)
{
    if (m_finished || running)
        return;
    // Nothing of ours is under way and the queue fetches nothing more:
    // what still waits would wait for ever.
    if (m_underWay > 0)
        return;
    m_stopped = true;
    check();
}

void DownloadFollower::showProgress()
{
    if (m_underWay == 0)
        m_current.clear();
    m_progress.show(saturated(m_received), m_unknownSizes > 0 ? -1 : saturated(m_total), m_done,
                    int(m_idSet.size()), m_current);
}

void DownloadFollower::check()
{
    if (m_finished)
        return;
    if (m_done < m_idSet.size() && !m_stopped)
        return;
    m_finished = true;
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
