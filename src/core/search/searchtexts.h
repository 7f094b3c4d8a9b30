#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// Why a search query is refused, for the user.
class SearchTexts
{
    Q_DECLARE_TR_FUNCTIONS(SearchTexts)
public:
    static QString everything();
    static QString tooShort(const QString &realTerm);
};

} // namespace corvina
