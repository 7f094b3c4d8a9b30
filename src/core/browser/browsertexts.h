#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// The remote share browser's words for the user.
class BrowserTexts
{
    Q_DECLARE_TR_FUNCTIONS(BrowserTexts)
public:
    // "대상: <target>,  파일수: <count> 개"
    static QString marking(const QString &target, qsizetype count);
    // The file list's column captions.
    static QString column(int column);
};

} // namespace corvina
