#pragma once

#include "sharelists/sharerecord.h"

#include <QList>
#include <QString>

#include <functional>

namespace corvina {

// The rows of the remote file list that belong to what the user chose (a
// node of the peer tree or of the folder tree), with the status text that
// reports them: "대상: <target>,  파일수: <count> 개".
struct RowMarking
{
    QList<int> rows; // ascending
    QString status;  // "" when nothing is chosen
};

RowMarking markRows(const QList<ShareRecord> &records, const QString &target,
                    const std::function<bool(const ShareRecord &)> &belongs);

} // namespace corvina
