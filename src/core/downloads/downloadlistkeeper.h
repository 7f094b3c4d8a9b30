#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

namespace corvina {

class DownloadList;

// Keeps the download list on disk while the program runs: read once at
// the start, then written after changes. A change of an entry's place,
// state or mode is written at once after a quiet spell and, while changes
// keep coming (a queue of many small files), at most every WriteSpacingMs
// (or three times as long as the last write took),
// all of them in one write; received bytes at most every ProgressWriteMs.
// Each write is whole and atomic and runs off the main thread on a copy of
// the list, in order, so that a long list never holds up the transfers.
// Nothing runs while nothing changes.
class DownloadListKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProgressWriteMs = 500;
    static constexpr int WriteSpacingMs = 250;

    DownloadListKeeper(DownloadList &list, QObject *parent = nullptr);
    ~DownloadListKeeper() override;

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
    // may write (see DownloadList::restore).
    Restored restore(const QString &path, QString *aside = nullptr,
                     const std::function<bool(const QString &target)> &mayWrite = {});
    // The entries left out by the last restore.
    int refusedEntries() const { return m_refusedEntries; }
    // Writes what is pending now, waits for the writes under way, and keeps
    // nothing more (the program ends).
    void finish();
    const QString &path() const { return m_path; }
    // A write is due or under way.
    bool isWritePending() const { return m_write.isActive() || m_writing || m_writeAgain; }
    // The writes made since the list was restored.
    int writesMade() const { return m_writesMade; }

Q_SIGNALS:
    // The list could not be written there (told once until it works again).
    void writeFailed(const QString &path);

private:
    void changed(bool matters);
    void writeNow();
    void written(bool ok, qint64 tookMs);

    DownloadList &m_list;
    QString m_path;
    bool m_keeping = false;
    bool m_failureTold = false;
    bool m_writing = false;    // a write runs on the writer's thread
    bool m_writeAgain = false; // changes came while it ran
    qint64 m_lastWriteMs = 0;
    int m_refusedEntries = 0;
    int m_writesMade = 0;
    QTimer m_write;
    QElapsedTimer m_sinceWrite;
    QThreadPool m_writer;
};

} // namespace corvina
