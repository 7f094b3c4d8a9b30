#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// Words that several parts of the core show.
class CommonTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommonTexts)
public:
    // The root of the peer tree and of the remote folder tree: "전체".
    static QString rootNode();
};

} // namespace corvina
