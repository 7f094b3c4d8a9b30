#pragma once

#include <QString>

namespace corvina {

// Section "DESKTOP" of the settings file: how the program lives on a
// desktop. Keys "CloseToTray" and "TrayNoticeShown", "1" or "0"; every other
// line of the file stays byte for byte. "UpdateAddress", where newer
// versions are offered (an http or https address the administrator puts
// there), is only read.
struct DesktopSettings
{
    bool closeToTray = true;      // closing the window keeps the program in the tray
    bool trayNoticeShown = false; // the user was told so once
    QString updateAddress;        // empty: none is offered
    bool operator==(const DesktopSettings &) const = default;
};

DesktopSettings loadDesktopSettings(const QString &iniPath);
// False when the file could not be read or written.
bool saveDesktopSettings(const DesktopSettings &settings, const QString &iniPath);

} // namespace corvina
