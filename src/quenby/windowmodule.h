#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quenby {

// The window lives in a module of its own beside the program: a run that
// nobody can see (a computer without a desktop, corvina --headless) never
// loads the widgets. The entry makes the application and the window, serves
// and returns the program's exit status.
using WindowEntry = int (*)(int argc, char **argv, const QStringList *arguments, int statusPipe,
                            int servedFile);
inline constexpr char WindowModuleName[] = "quenby-window.so";
inline constexpr char WindowEntryName[] = "quenbyServeWithWindow";

// The window module's entry from that folder, or nullptr (why in *error).
WindowEntry loadWindowModule(const QString &folder, QString *error = nullptr);

// The folder of this program's executable.
QString programFolder();

// Whether someone can see a window, by the environment's QT_QPA_PLATFORM,
// DISPLAY and WAYLAND_DISPLAY: not on the offscreen or minimal platforms,
// nor without any display named.
bool windowCanBeSeen(const QByteArray &platform, const QByteArray &display,
                     const QByteArray &waylandDisplay);

} // namespace quenby
