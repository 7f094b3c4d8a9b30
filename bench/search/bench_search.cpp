// Search on the answering side, each beside a reference measured in the
// same run. Usage: bench_search [names, default 1000000] [files in the
// shared folder, default 100000] [rounds, default 5]
//
// matching:  the patterns of a few typical queries over generated names,
//            beside fnmatch(3) with the same pattern over the same bytes.
// responder: the list answer and search answers over a shared folder, beside
//            readdir and fstatat of every entry of the same folder.

#include "benchsupport.h"

#include "common/asciitext.h"
#include "messaging/cp949codec.h"
#include "search/searchpatterns.h"
#include "search/searchresponder.h"
#include "sharelists/listanswer.h"
#include "sharelists/offeredfiles.h"
#include "sharelists/sharelistpacker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>

#include <fnmatch.h>

using namespace corvina;
using namespace corvina::bench;

namespace {

const QStringList Queries = {QStringLiteral("report"), QStringLiteral("*.mp3"),
                             QStringLiteral("a?c"), QStringLiteral("노래")};
const OwnerIdentity Owner{QStringLiteral("KIM-PC"), QStringLiteral("192.168.0.23")};

// Names encoded once, back to back, each followed by a NUL for fnmatch.
class EncodedNames
{
public:
    template <typename Encode>
    EncodedNames(const QStringList &names, Encode encode)
    {
        m_starts.reserve(names.size() + 1);
        for (const QString &name : names) {
            m_starts.push_back(m_bytes.size());
            m_bytes += encode(name);
            m_bytes += '\0';
        }
        m_starts.push_back(m_bytes.size());
    }

    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }
    const char *cString(qsizetype i) const { return m_bytes.constData() + m_starts[size_t(i)]; }
    QByteArrayView view(qsizetype i) const
    {
        return {cString(i), m_starts[size_t(i) + 1] - m_starts[size_t(i)] - 1};
    }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
};

void benchMatching(int nameCount, int rounds)
{
    const QStringList names = generateFileNames(nameCount, 3);
    const EncodedNames lowered(names,
                               [](const QString &n) { return cp949::encode(asciiLower(n)); });
    const EncodedNames asIs(names, [](const QString &n) { return cp949::encode(n); });
    qsizetype hangul = 0;
    for (const QString &name : names)
        hangul +=
            std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0xAC00; });

    std::printf("matching: %d generated names (%.0f%% with Hangul), encoded once beforehand, "
                "median of %d rounds, ns/name\n",
                nameCount, 100.0 * double(hangul) / nameCount, rounds);
    std::printf("  %-8s %-10s %9s %9s %9s %14s   %s\n", "query", "pattern", "Match", "fnmatch",
                "ratio", "fnmatch fold", "matchAnyPattern from QString");
    for (const QString &query : Queries) {
        const SearchPatternList patterns = buildSearchPatterns(query);
        const QByteArray pattern = patterns.value(0);
        // The pattern holds only literal bytes, '*' and '?', and code page
        // 949 trail bytes are never '[' or '\', so fnmatch reads it the same.
        const char *glob = pattern.constData();

        qsizetype matched = 0, globbed = 0, folded = 0, matchedAny = 0;
        TimingSeries match, fn, fnFold, any;
        for (int round = 0; round < rounds; ++round) {
            matched = globbed = folded = matchedAny = 0;
            match.add(timeOnce([&] {
                for (qsizetype i = 0; i < lowered.size(); ++i)
                    matched += matchPattern(lowered.view(i), pattern);
            }));
            fn.add(timeOnce([&] {
                for (qsizetype i = 0; i < lowered.size(); ++i)
                    globbed += fnmatch(glob, lowered.cString(i), 0) == 0;
            }));
            fnFold.add(timeOnce([&] {
                for (qsizetype i = 0; i < asIs.size(); ++i)
                    folded += fnmatch(glob, asIs.cString(i), FNM_CASEFOLD) == 0;
            }));
            any.add(timeOnce([&] {
                for (const QString &name : names)
                    matchedAny += matchAnyPattern(name, patterns);
            }));
        }
        const double perName = 1000.0 / nameCount; // us per run -> ns per name
        const double m = match.median().cpuUs * perName;
        const double f = fn.median().cpuUs * perName;
        std::printf("  %s %s %9.1f %9.1f %9.2f %14.1f   %.1f\n", padded(query, 8).constData(),
                    padded(cp949::decode(pattern), 10).constData(), m, f, m / f,
                    fnFold.median().cpuUs * perName, any.median().cpuUs * perName);
        std::printf("  %-8s matches:  %lld Match, %lld fnmatch, %lld fnmatch fold, %lld "
                    "matchAnyPattern\n",
                    "", static_cast<long long>(matched), static_cast<long long>(globbed),
                    static_cast<long long>(folded), static_cast<long long>(matchedAny));
    }
    std::printf("  Match: matchPattern on the lower-cased bytes; fnmatch: the same bytes, no "
                "flags; fnmatch fold: the bytes as named, FNM_CASEFOLD;\n"
                "  matchAnyPattern: lower-casing and encoding each name, as the responder "
                "does; ratio: Match/fnmatch\n");
}

qsizetype recordsIn(const QByteArrayList &datagrams)
{
    qsizetype fields = 0;
    for (const QByteArray &d : datagrams)
        fields += d.count(';') - 1; // the one after the code
    return fields / 7;
}

// The datagrams an answer sends, as they would go to the socket.
template <typename Pack>
QByteArrayList packed(Pack pack, const ShareSnapshot &snapshot)
{
    QByteArrayList datagrams;
    auto packer = ShareListPacker::forDatagrams(
        [&](const QByteArray &datagram) { datagrams << datagram; }, [](int) { return true; });
    pack(snapshot, Owner, packer);
    packer.finish();
    return datagrams;
}

// Each piece of work is timed right after the reference, round after
// round, and judged by the median of those paired ratios: the machine's
// drift between rounds then weighs on both sides alike.
class PairedSeries
{
public:
    void add(const Timing &reference, const Timing &work)
    {
        m_work.add(work);
        m_ratios.push_back(work.cpuUs / reference.cpuUs);
    }
    Timing median() const { return m_work.median(); }
    double medianRatio() const { return corvina::bench::median(m_ratios); }

private:
    TimingSeries m_work;
    std::vector<double> m_ratios;
};

int benchResponder(int fileCount, int rounds)
{
    QTemporaryDir dir;
    qint64 createdMs = 0;
    const QString folder =
        makeFolderOfFiles(dir.path(), QStringLiteral("공유"), fileCount, 5, createdMs);
    if (!dir.isValid() || folder.isEmpty())
        return 1;

    ShareEntrySnapshot entry;
    entry.kind = ShareKind::Folder;
    entry.caption = folder;
    ShareEntrySnapshot commented = entry;
    commented.comment = QStringLiteral("자료실 모음");

    std::printf("responder: shared folder \"%s\", %d empty files (created in %lld ms, not "
                "timed), median of %d rounds, thread cpu time (wall in brackets);\n"
                "  each answer is timed right after the reference, the ratio is the median of "
                "those pairs\n",
                qPrintable(QDir(folder).dirName()), fileCount, static_cast<long long>(createdMs),
                rounds);

    qint64 sink = 0;
    TimingSeries listing;
    PairedSeries walk, list;
    QList<PairedSeries> plain(Queries.size()), withComment(Queries.size());
    QList<qsizetype> found(Queries.size());
    qsizetype listed = 0;
    const auto reference = [&] { return timeOnce([&] { sink += plainListing(folder); }); };
    // Round 0 warms the directory and inode caches and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        Timing r = reference();
        if (counted)
            listing.add(r);
        const Timing w = timeOnce([&] {
            forEachOfferedFile({entry}, [&](const OfferedFile &) {
                ++sink;
                return true;
            });
        });
        if (counted)
            walk.add(r, w);
        r = reference();
        QByteArrayList answer;
        const Timing l = timeOnce([&] { answer = packed(packShareList, {entry}); });
        listed = recordsIn(answer);
        if (counted)
            list.add(r, l);
        for (qsizetype q = 0; q < Queries.size(); ++q) {
            const auto search = [&query = Queries[q]](const ShareSnapshot &snapshot,
                                                      const OwnerIdentity &owner,
                                                      ShareListPacker &packer) {
                return packSearchMatches(query, snapshot, owner, packer);
            };
            r = reference();
            const Timing p = timeOnce([&] { answer = packed(search, {entry}); });
            found[q] = recordsIn(answer);
            if (counted)
                plain[q].add(r, p);
            r = reference();
            const Timing c = timeOnce([&] { answer = packed(search, {commented}); });
            sink += answer.size();
            if (counted)
                withComment[q].add(r, c);
        }
    }

    const auto line = [&](const QString &label, const Timing &t, double ratio) {
        std::printf("  %s %7.1f ms (%7.1f)  %5.2f us/file   ratio to listing %5.2f\n",
                    padded(label, 44).constData(), t.cpuUs / 1000, t.wallUs / 1000,
                    t.cpuUs / fileCount, ratio);
    };
    line(QStringLiteral("reference, readdir + fstatat:"), listing.median(), 1.0);
    line(QStringLiteral("forEachOfferedFile, empty visitor:"), walk.median(), walk.medianRatio());
    line(QStringLiteral("list answer (%1 records):").arg(listed), list.median(),
         list.medianRatio());
    for (qsizetype q = 0; q < Queries.size(); ++q) {
        line(QStringLiteral("search answer '%1' (%2 records):").arg(Queries[q]).arg(found[q]),
             plain[q].median(), plain[q].medianRatio());
        line(QStringLiteral("  same, folder comment '%1':").arg(commented.comment),
             withComment[q].median(), withComment[q].medianRatio());
    }
    if (sink == 0)
        std::printf("(nothing measured)\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The C locale makes fnmatch compare single bytes, as matchPattern does;
    // in a UTF-8 locale it would try to decode the code page 949 bytes.
    std::setlocale(LC_ALL, "C");
    const QStringList arguments = QCoreApplication::arguments();
    const int nameCount = intArgument(arguments, 1, 1000000);
    const int fileCount = intArgument(arguments, 2, 100000);
    const int rounds = intArgument(arguments, 3, 5);
    benchMatching(nameCount, rounds);
    return benchResponder(fileCount, rounds);
}
