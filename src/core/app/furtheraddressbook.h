#pragma once

#include "platform/furtheraddresses.h"

#include <QList>
#include <QObject>
#include <QString>

namespace corvina {

class PeerEndpoint;
struct AppEnvironment;

// The further addresses announcements and searches also go to: read from
// the settings file at start, checked as the user adds them, applied to the
// endpoint and saved.
class FurtherAddressBook : public QObject
{
    Q_OBJECT
public:
    FurtherAddressBook(PeerEndpoint &endpoint, const AppEnvironment &env,
                       QObject *parent = nullptr);

    const QList<FurtherAddress> &entries() const { return m_entries; }
    // Reads the settings file; what cannot be used is told.
    void load();
    // The entries as send targets from this computer's present address.
    void apply();
    // The entry a text gives as the next one of the list, or why it cannot
    // be one: malformed, already listed, the list full, or on this
    // computer's own network (the broadcast reaches that already).
    FurtherAddressParse check(const QString &text, const QList<FurtherAddress> &list) const;
    // Why an entry sends nothing from this computer, or empty when it does.
    QString unusedReason(const FurtherAddress &entry) const;
    // Takes effect at once and is saved; false when it could not be saved
    // (the user is told; this run uses it all the same).
    bool set(const QList<FurtherAddress> &list);

Q_SIGNALS:
    void statusMessage(const QString &text);
    void information(const QString &text);

private:
    PeerEndpoint &m_endpoint;
    const AppEnvironment &m_env;
    QList<FurtherAddress> m_entries;
};

} // namespace corvina
