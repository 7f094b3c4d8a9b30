#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// The lines of the ping tool that are the program's own words.
class PingTexts
{
    Q_DECLARE_TR_FUNCTIONS(PingTexts)
public:
    static QString cannotOpen();
    static QString notAnAddress();
    static QString pinging(int dataSize, const QString &target);
    static QString reply(const QString &from, int bytes, qint64 timeMs, int ttl);
    static QString errorReply(const QString &from);
    static QString noReply(const QString &status);
};

} // namespace corvina
