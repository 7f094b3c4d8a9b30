#pragma once

#include <QString>

namespace corvina {

// A text from the network as a terminal may show it: control characters
// (C0, DEL, C1) and the marks that turn the direction of text around are
// written as visible escapes ("\e", "\r", "\n", "\x7f", "\u202e"), so no
// peer's name can move the cursor, clear a line, set the clipboard or
// reorder what is shown. Everything else stays as it is.
QString visibleText(const QString &text);

} // namespace corvina
