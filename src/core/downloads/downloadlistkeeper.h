#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

namespace corvina {

class DownloadQueueModel;

// Keeps the download list on disk while the program runs: read once at
// the start, then written after every change of an entry's place, state or
// mode at once, and while bytes flow at most every ProgressWriteMs. Nothing
// runs while nothing changes.
class DownloadListKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProgressWriteMs = 500;

    DownloadListKeeper(DownloadQueueModel &queue, QObject *parent = nullptr);

    enum class Restored {
        Nothing,  // no list was kept
        Restored, // the list is back
        Partly,   // the list is back without the entries that could not be
                  // read; a copy of the file as it was lies aside
        SetAside, // the file could not be read and was moved aside
        Stuck,    // the file could not be read nor moved: nothing is written
    };
    // Reads the list kept at path into the queue and keeps it there from
    // now on. aside: where an unreadable file (or a copy of a partly
    // readable one) went. mayWrite: which local targets a restored entry
    // may write (see DownloadQueueModel::restore).
    Restored restore(const QString &path, QString *aside = nullptr,
                     const std::function<bool(const QString &target)> &mayWrite = {});
    // The entries left out by the last restore.
    int refusedEntries() const { return m_refusedEntries; }
    // Writes what is pending now and keeps nothing more (the program ends).
    void finish();
    const QString &path() const { return m_path; }
    // A write is due (its timer runs).
    bool isWritePending() const { return m_write.isActive(); }

Q_SIGNALS:
    // The list could not be written there (told once until it works again).
    void writeFailed(const QString &path);

private:
    void changed(bool matters);
    void writeNow();

    DownloadQueueModel &m_queue;
    QString m_path;
    bool m_keeping = false;
    bool m_failureTold = false;
    int m_refusedEntries = 0;
    QTimer m_write;
};

} // namespace corvina
