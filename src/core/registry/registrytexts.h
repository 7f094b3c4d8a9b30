#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// The share registry's words for the user.
class RegistryTexts
{
    Q_DECLARE_TR_FUNCTIONS(RegistryTexts)
public:
    // The 101st entry is refused with this.
    static QString full(int limit);
    // "공유 설정 (현재:7 files 3 items, 최대:100 items)"
    static QString status(qsizetype files, qsizetype items, int limit);
    // The share list's column captions.
    static QString column(int column);
};

} // namespace corvina
