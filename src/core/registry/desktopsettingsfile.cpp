#include "registry/desktopsettingsfile.h"

#include "registry/inidocument.h"

#include <QUrl>

namespace corvina {

namespace {

const QByteArray Section = QByteArrayLiteral("DESKTOP");
const QByteArray CloseToTray = QByteArrayLiteral("CloseToTray");
const QByteArray TrayNoticeShown = QByteArrayLiteral("TrayNoticeShown");
const QByteArray UpdateAddress = QByteArrayLiteral("UpdateAddress");

bool flag(const IniDocument &doc, const QByteArray &key, bool fallback)
{
    const auto value = doc.value(Section, key);
    if (!value)
        return fallback;
    if (*value == "1")
        return true;
    if (*value == "0")
        return false;
    return fallback;
}

} // namespace

DesktopSettings loadDesktopSettings(const QString &iniPath)
{
    DesktopSettings settings;
    const auto bytes = readSettingsFile(iniPath);
    if (!bytes)
        return settings;
    const IniDocument doc = IniDocument::fromBytes(*bytes);
    settings.closeToTray = flag(doc, CloseToTray, settings.closeToTray);
    settings.trayNoticeShown = flag(doc, TrayNoticeShown, settings.trayNoticeShown);
    // Only a web address: it is opened with the desktop's browser.
    if (const auto address = doc.value(Section, UpdateAddress)) {
        const QUrl url(QString::fromUtf8(address->trimmed()), QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
            !url.host().isEmpty())
            settings.updateAddress = url.toString();
    }
    return settings;
}

bool saveDesktopSettings(const DesktopSettings &settings, const QString &iniPath)
{
    const auto before = readSettingsFile(iniPath);
    if (!before)
        return false;
    IniDocument doc = IniDocument::fromBytes(*before);
    doc.replaceKeys(Section, {CloseToTray, TrayNoticeShown},
                    {{CloseToTray, settings.closeToTray ? "1" : "0"},
                     {TrayNoticeShown, settings.trayNoticeShown ? "1" : "0"}});
    const QByteArray after = doc.toBytes();
    return after == *before || writeSettingsFile(iniPath, after);
}

} // namespace corvina
