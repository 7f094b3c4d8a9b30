#pragma once

#include <QString>

namespace corvina {

// The desktop's autostart entry of this program (XDG autostart):
// <configHome>/autostart/org.example.corvina.desktop, starting the program
// minimized at login.
QString autostartEntryPath(const QString &configHome);
bool isAutostartEnabled(const QString &configHome);
// Writes the entry for the program at programPath; false when it cannot.
bool writeAutostartEntry(const QString &configHome, const QString &programPath);
bool removeAutostartEntry(const QString &configHome);

// A desktop entry's Exec value for one argument: quoted by the desktop
// entry rules when it holds a reserved character.
QString desktopExecArgument(const QString &argument);

} // namespace corvina
