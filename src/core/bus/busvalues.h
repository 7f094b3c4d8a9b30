#pragma once

#include "diagnostics/checkresult.h"
#include "downloads/downloadentry.h"
#include "registry/shareregistrymodel.h"
#include "sharelists/sharerecord.h"

#include <QVariantMap>

namespace corvina {

struct PersonInfo;

// How the core's values travel on the bus: one dictionary a thing, with
// the keys the interface description lists, numbers as numbers.
QVariantMap busPeer(const QString &workgroup, const PersonInfo &computer, qint64 lastHeardMs);
QVariantMap busRecord(const ShareRecord &record);
QVariantMap busDownload(const DownloadEntry &entry);
QVariantMap busShare(const ShareEntry &entry);
// A row of the network check: check token, title, verdict (none for a row
// that only tells), finding and advice.
QVariantMap busCheck(const QString &check, const QString &title,
                     std::optional<CheckResult::Verdict> verdict, const QString &finding,
                     const QString &advice);
QVariantMap busCheck(const QString &check, const QString &title, const CheckResult &result);
QString verdictToken(CheckResult::Verdict verdict);

} // namespace corvina
