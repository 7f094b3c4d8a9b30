/*
 * Turns byte counts into one terminal line and keeps it up to date in place. Each show() call adds
 * a timestamped sample, works out a rate from the samples it keeps, lets line() lay out the text
 * for the terminal's present width, and writes that over what stood there. line() works only from
 * its arguments, so a given width and set of figures yields the same text. m_lastLength links one
 * draw to the next and tells finish() whether a line is still open.
 */
#include "cliprogress.h"

#include "clitable.h"
#include "durationtext.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace corvina {

namespace {

// Rates are measured over about the last 3 s, so they follow the present speed and not the average
// since the start.
constexpr qint64 RateWindowMs = 3000;

// Asked again at each draw, so a resized window takes effect with the next one. A failed query, or
// a width of 20 or less (some terminals report 0), gives 80.
int terminalColumns(FILE *stream)
{
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

} // namespace

CliProgress::CliProgress(FILE *stream) : m_stream(stream)
{
    m_terminal = ::isatty(::fileno(stream)) == 1;
    const QByteArray term = qgetenv("TERM");
    m_dumb = term.isEmpty() || term == "dumb";
    m_clock.start();
}

// Whole bytes carry no decimals, larger units one: 1536 becomes 1536 / 1024 = "1.5 KiB". TiB is
// the last unit, so larger figures simply grow in it.
QString CliProgress::byteText(double bytes)
{
    const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    return (unit == 0 ? QString::number(qint64(bytes)) : QString::number(bytes, 'f', 1)) + u' ' +
           QLatin1StringView(units[unit]);
}

QString CliProgress::durationText(qint64 seconds)
{
    return corvina::durationText(seconds);
}

// One column goes to the ellipsis and the rest is split, the odd one to the head: width 10 gives a
// head of 5 and a tail of 4. Widths are display columns, so a wide character may leave one unused.
QString CliProgress::elideMiddle(const QString &text, int width)
{
    if (CliTable::displayWidth(text) <= width)
        return text;
    if (width < 3)
        return {};
    // The name's start and its end (the extension) say most.
    const int tailWidth = (width - 1) / 2;
    const int headWidth = width - 1 - tailWidth;
    QString head;
    for (const QChar c : text) {
        if (CliTable::displayWidth(head + c) > headWidth)
            break;
        head += c;
    }
    QString tail;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (CliTable::displayWidth(text.at(i) + tail) > tailWidth)
            break;
        tail.prepend(text.at(i));
    }
    return head + u'\u2026' + tail;
}

QString CliProgress::line(qint64 received, qint64 total, double bytesPerSecond, int filesDone,
                          int files, const QString &current, int columns)
{
    // The parts in the order they stand, each with the rank it keeps its
    // place by on a narrow terminal: the bar goes last, then the name
    // (shortened first), the count, the sizes, the rate and the time left.
    struct Part
    {
        QString text;
        int rank;
    };
    QList<Part> parts;
    if (total > 0) {
        // Capping at total keeps the percentage at 100 or less, hence filled at 20 or less and the
        // count of blanks from going negative. 47 % fills 47 / 5 = 9 marks.
        const int percent = int(double(qMin(received, total)) * 100.0 / double(total));
        const int filled = percent / 5;
        parts.append({u'[' + QString(filled, u'#') + QString(20 - filled, u' ') + u"] " +
                          QString::number(percent).rightJustified(3) + u'%',
                      0});
        parts.append({byteText(double(received)) + u" / " + byteText(double(total)), 3});
    } else {
        parts.append({byteText(double(received)), 0});
    }
    if (bytesPerSecond > 0) {
        parts.append({byteText(bytesPerSecond) + u"/s", 4});
        if (total > received)
            parts.append({tr("%1 남음").arg(durationText(
                              qint64(double(total - received) / bytesPerSecond + 0.5))),
                          5});
    }
    parts.append({QStringLiteral("%1/%2").arg(filesDone).arg(files), 2});
    // Where the name will stand if there is one; without a name it equals parts.size(), which the
    // test further down relies on.
    const int nameIndex = int(parts.size());
    if (!current.isEmpty())
        parts.append({current, 1});
    const int widest = columns - 1; // a full line would wrap on some terminals
    const auto compose = [&](int keptRank) {
        QStringList kept;
        for (const Part &part : std::as_const(parts)) {
            if (part.rank <= keptRank)
                kept.append(part.text);
        }
        return kept.join(QStringLiteral("  "));
    };
    int keptRank = 5;
    QString text = compose(keptRank);
    while (CliTable::displayWidth(text) > widest && keptRank > 1)
        text = compose(--keptRank);
    if (CliTable::displayWidth(text) > widest && nameIndex < parts.size()) {
        // What the bar and the two-space separator leave: at 40 columns, 39 - 27 - 2 = 10 for the
        // name.
        const int room = widest - CliTable::displayWidth(compose(0)) - 2;
        parts[nameIndex].text = room >= MinimumNameWidth ? elideMiddle(current, room) : QString();
        if (parts[nameIndex].text.isEmpty())
            parts.removeAt(nameIndex);
        text = compose(1);
    }
    // Never wider than the terminal, or the line would wrap and pile up.
    while (CliTable::displayWidth(text) > widest && !text.isEmpty())
        text.chop(1);
    return text;
}

void CliProgress::show(qint64 received, qint64 total, int filesDone, int files,
                       const QString &current)
{
    if (!m_terminal)
        return;
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, received});
    // Two samples stay however old they are, so a rate can still be given after a long pause.
    while (m_samples.size() > 2 && now - m_samples.first().ms > RateWindowMs)
        m_samples.removeFirst();
    double rate = 0;
    // Under 250 ms the quotient would jump about; the rate stays 0 and line() leaves it out.
    if (m_samples.size() >= 2 && now - m_samples.first().ms >= 250)
        rate = double(received - m_samples.first().bytes) * 1000.0 /
               double(now - m_samples.first().ms);
    const QString text =
        line(received, total, rate, filesDone, files, current, terminalColumns(m_stream));
    const int length = CliTable::displayWidth(text);
    QByteArray bytes = "\r" + text.toLocal8Bit();
    if (m_dumb)
        bytes += QByteArray(qMax(0, m_lastLength - length), ' '); // blanks over the rest
    else
        bytes += "\x1b[K";
    // Counted in display columns, not bytes, since it sets how many blanks the next draw needs.
    m_lastLength = length;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
}

void CliProgress::finish()
{
    if (m_terminal && m_lastLength > 0) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }
    m_lastLength = 0;
}

} // namespace corvina
