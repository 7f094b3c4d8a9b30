#pragma once

#include "busrow.h"
#include "diagnostics/checkresult.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadentry.h"
#include "registry/shareregistry.h"
#include "sharelists/sharerecord.h"

#include <QVariantMap>

namespace corvina {

struct Peer;

// How the core's values travel on the bus: one dictionary a thing, with
// the keys the interface description lists, numbers as numbers.
QVariantMap busPeer(const QString &workgroup, const Peer &computer, qint64 lastHeardMs,
                    bool online);
QVariantMap busRecord(const ShareRecord &record);
BusRow busRow(const ShareRecord &record);
// How many bytes a record takes in a bus message, at most: its texts in
// UTF-8 (as the bus carries them, a Hangul syllable three bytes) with its
// keys and their framing.
qsizetype busRecordBytes(const ShareRecord &record);
// The most a reply or a signal of records carries: far below what a bus
// takes in one message (dbus-daemon drops a connection whose message is
// too large, and the instance with it).
inline constexpr qsizetype BusRecordsBytesBound = 4 * 1024 * 1024;
QVariantMap busDownload(const DownloadEntry &entry);
QVariantMap busShare(const ShareEntry &entry);
// A row of the network check: check token, title, verdict (none for a row
// that only tells), finding and advice.
QVariantMap busCheck(const QString &check, const QString &title,
                     std::optional<CheckResult::Verdict> verdict, const QString &finding,
                     const QString &advice);
QVariantMap busCheck(const QString &check, const QString &title, const CheckResult &result);
QString verdictToken(CheckResult::Verdict verdict);
// Why an entry named to start does not wait: a locale-free token.
QString startRefusalToken(DownloadEngine::StartRefusal why);

} // namespace corvina
