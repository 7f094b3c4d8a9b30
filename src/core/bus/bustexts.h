#pragma once

#include <QCoreApplication>
#include <QString>

namespace corvina {

// What a caller on the bus is told when a call fails or a file is not
// queued: the messages of the bus's errors, for a person.
class BusTexts
{
    Q_DECLARE_TR_FUNCTIONS(BusTexts)
public:
    static QString unknownRequest(quint64 id);
    static QString morePagesThanOne();
    static QString unknownComputer(const QString &computer);
    static QString ambiguousName(const QString &computer, const QStringList &addresses);
    static QString refusedQuery();
    static QString notAnAddress(const QString &text);
    static QString notAbsolute(const QString &path);
    static QString noSuchFolder(const QString &folder);
    static QString unknownOption(const QString &name);
    static QString noChannel();
    // An option the call knows, given a value of another D-Bus type.
    static QString optionOfType(const QString &name, char16_t type);
    static QString notListedFile(const QString &path);
    static QString notListedFolder(const QString &folder);
    static QString severalFiles(const QString &name, const QStringList &paths);
    static QString passwordNeeded(const QString &path);
    static QString passwordNeededInFolder(const QString &folder);
    static QString wrongPassword();
    static QString alreadyListed(const QString &owner, const QString &name);
    static QString sameTarget(const QString &target);
    static QString exists(const QString &target);
    static QString unsafeName(const QString &path);
    static QString unknownEntries(const QString &ids);
    static QString noSuchPath(const QString &path);
    static QString alreadyShared(const QString &path);
    static QString unstorableName(const QString &path);
    static QString notShared(const QString &path);
    static QString networkNotSaved();
    static QString choiceNotSaved();
};

} // namespace corvina
