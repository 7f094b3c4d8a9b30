#pragma once

#include <QString>

namespace corvina {

// What the asking side says about a query before it is sent: nothing for
// a query that may go, else the message that refuses it. An empty query is
// refused silently (empty message, refused true).
struct SearchQueryCheck
{
    bool refused = false;
    QString message;
};

SearchQueryCheck checkSearchQuery(const QString &query);

} // namespace corvina
