#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace corvina {

// The identities first seen for computers (trust on first use), by
// computer name (case does not matter), kept between runs in a file of
// the user's own: a computer that later shows another identity is not
// taken for the one pinned.
class ChannelPins
{
public:
    static constexpr int Limit = 4096; // the oldest pin makes room

    explicit ChannelPins(QString path = {});

    // Reads the file; one that cannot be read holds no pins (and is not
    // written over until a pin changes).
    void load();
    std::optional<QByteArray> pinned(const QString &computer) const;
    // Pins (or replaces) the identity and keeps the file; false when it
    // could not be written (the pin holds for this run).
    bool pin(const QString &computer, const QByteArray &fingerprint);
    // Forgets the computer's pin: its next identity is taken as new.
    bool forget(const QString &computer);
    int count() const { return int(m_pins.size()); }
    // The channel port the pinned identity was last proved at (0: none
    // known), so that a computer is reached before its next offer.
    quint16 portOf(const QString &computer) const;
    void notePort(const QString &computer, quint16 port);
    // Whether the user allowed files of the pinned computer to come the
    // described way (in the clear) when its channel cannot be reached.
    bool allowsClear(const QString &computer) const;
    // False when the computer has no pin or the file could not be written.
    bool setAllowsClear(const QString &computer, bool allowed);

private:
    struct Pin
    {
        QString computer; // as first seen
        QByteArray fingerprint;
        qint64 sinceMs = 0;
        bool clear = false; // allowed in the clear
        quint16 port = 0;
    };
    bool save() const;
    static QString keyOf(const QString &computer) { return computer.trimmed().toUpper(); }

    QString m_path;
    QHash<QString, Pin> m_pins;
};

} // namespace corvina
