#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

namespace corvina {

// The progress of a get on a terminal: one line, rewritten in place, with
// the bytes received of all, the rate and the time left. Nothing when the
// stream is no terminal; no escape codes where TERM is "dumb".
class CliProgress
{
    Q_DECLARE_TR_FUNCTIONS(CliProgress)
public:
    explicit CliProgress(FILE *stream);

    bool isShown() const { return m_terminal; }
    // A script's output forms never draw a progress line.
    void setEnabled(bool enabled) { m_terminal = enabled && m_terminal; }
    // received and total bytes of what is followed (total < 0: unknown yet),
    // and the name of the file under way.
    void show(qint64 received, qint64 total, int filesDone, int files, const QString &current);
    // Ends the line, so that what follows starts on one of its own.
    void finish();

    // "1.5 MiB", "730 KiB", "12 B".
    static QString byteText(double bytes);
    // "1:05" or "2:03:10".
    static QString durationText(qint64 seconds);
    // The line itself, for a width of columns: on a narrow terminal the
    // time left, the rate, the sizes and the count give way first, then
    // the name is shortened in its middle.
    static QString line(qint64 received, qint64 total, double bytesPerSecond, int filesDone,
                        int files, const QString &current, int columns);
    // The text within width columns: its start, "…" and its end.
    static QString elideMiddle(const QString &text, int width);
    static constexpr int MinimumNameWidth = 8;

private:
    FILE *m_stream;
    bool m_terminal = false;
    bool m_dumb = false;
    int m_lastLength = 0;
    QElapsedTimer m_clock;
    struct Sample
    {
        qint64 ms;
        qint64 bytes;
    };
    QList<Sample> m_samples; // the last few seconds, for the rate
};

} // namespace corvina
