#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// What the core tells the user about itself: its start, its address, its
// settings file and where it shares.
class CoreTexts
{
    Q_DECLARE_TR_FUNCTIONS(CoreTexts)
public:
    static QString noAddress();
    static QString socketsFailed();
    static QString cannotReceive();
    static QString unreadableSettings(const QString &iniPath);
    static QString cannotSaveSettings(const QString &iniPath);
    static QString noLanAddress();
    static QString addressChanged(const QString &address);
    static QString sambaUnreadable(const QString &file);
    static QString foldersImported(int count);
    static QString sharesHere(const QString &network);
    static QString quietHere(const QString &network);
    static QString downloadListSetAside(const QString &aside);
    static QString downloadListPartly(int refused, const QString &copy);
    static QString downloadListStuck(const QString &path);
    static QString downloadListUnsaved(const QString &path);
    static QString identityReplaced(const QString &keyFile, const QString &code);
    static QString identityFailed(const QString &where);
    static QString identityChanged(const QString &computer, const QString &address,
                                   const QString &pinnedCode, const QString &provenCode);
};

} // namespace corvina
