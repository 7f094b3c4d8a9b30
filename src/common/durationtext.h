#pragma once

#include <QString>

namespace corvina {

// A time left as people read it: "1:05" or "2:03:10".
QString durationText(qint64 seconds);

} // namespace corvina
