#pragma once

#include <QString>

namespace corvina {

// Field n (counted from 1) of text split at separator. A text without the
// separator is its own field whatever n is; n out of range gives "".
QString textField(const QString &text, QChar separator, int n);

// Replaces the first occurrence of searched, searching from the start each
// time, until none is left. An empty searched text changes nothing.
QString replaceAll(const QString &text, const QString &searched, const QString &replacement);

} // namespace corvina
