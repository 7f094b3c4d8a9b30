// Share lists on both sides, each beside a reference measured in the same
// run. Usage: bench_sharing [files in the shared folder, default 100000]
// [rounds, default 5]
//
// intake:    a 2,000-record answer, packed into real datagrams, taken into
//            fresh browser models one datagram at a time; reference: splitting
//            the same datagram texts at ';'.
// removal:   the browser dropping the rows of the first owners from a list
//            of ten answers; reference: the same rows dropped in one pass.
// responder: counting, walking and packing a shared folder, as the list job
//            does, with pauses that return at once; reference: readdir and
//            lstat of every entry of the same folder.

#include "benchsupport.h"

#include "browser/sharebrowser.h"
#include "messaging/cp949codec.h"
#include "messaging/peermessage.h"
#include "sharelists/offeredfiles.h"
#include "sharelists/sharelistpacker.h"
#include "sharelists/sharelistparser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

using namespace corvina;
using namespace corvina::bench;

namespace {

constexpr int IntakeRecords = 2000;
constexpr int IntakeRounds = 31;
const OwnerIdentity Owner{QStringLiteral("KIM-PC"), QStringLiteral("192.168.0.23")};

// Packs records as the list job does, with pauses that return at once.
// The datagrams carry their code, as the dispatcher hands them on.
QStringList packDatagrams(const QList<ShareRecord> &records)
{
    QStringList datagrams;
    ShareListPacker packer(
        [&](const QString &data) { datagrams << QLatin1StringView(Code::ShareList) + u';' + data; },
        [](int) { return true; });
    for (const ShareRecord &record : records) {
        if (const auto text = shareRecordText(record))
            packer.appendShareRecord(*text);
    }
    packer.finish();
    return datagrams;
}

// One computer's answer: the files of a few shared folders, folder by folder.
QList<ShareRecord> answerRecords(const QString &owner, const QString &ownerIp, int count,
                                 std::uint32_t seed)
{
    static const QStringList folders = {
        QStringLiteral("Z:\\home\\kim\\음악\\"),
        QStringLiteral("Z:\\home\\kim\\음악\\아이유\\"),
        QStringLiteral("Z:\\home\\kim\\Music\\Live 2019\\"),
        QStringLiteral("Z:\\home\\kim\\사진\\2023 여름 여행\\"),
        QStringLiteral("Z:\\home\\kim\\Pictures\\Camera\\"),
        QStringLiteral("Z:\\home\\kim\\문서\\회사\\보고서\\"),
        QStringLiteral("Z:\\home\\kim\\Documents\\"),
        QStringLiteral("Z:\\home\\kim\\Videos\\강의\\"),
        QStringLiteral("Z:\\data\\share\\"),
        QStringLiteral("Z:\\data\\share\\drivers\\"),
    };
    static const QStringList comments = {QString(), QStringLiteral("음악 모음"),
                                         QStringLiteral("photos"), QString()};
    const QStringList names = generateFileNames(count, seed);
    QRandomGenerator random(seed);
    QList<ShareRecord> records;
    for (int i = 0; i < count; ++i) {
        const qsizetype folder = qsizetype(i) * folders.size() / count;
        records.append({names[i], QString::number(random.bounded(1 << 30)),
                        comments[folder % comments.size()], folders[folder], owner, ownerIp,
                        QString()});
    }
    return records;
}

// Ten computers' answers to one search: the measured one first, then nine
// more, each with rows of its own owner.
QList<QStringList> tenAnswers()
{
    QList<QStringList> answers;
    answers << packDatagrams(answerRecords(Owner.computerName, Owner.localIp, IntakeRecords, 7));
    for (int host = 1; host <= 9; ++host) {
        answers << packDatagrams(answerRecords(u"PC-" + QString::number(host),
                                               u"192.168.0." + QString::number(100 + host),
                                               IntakeRecords, 100 + host));
    }
    return answers;
}

void benchIntake(const QList<QStringList> &answers)
{
    const QStringList &datagrams = answers.front();
    const double count = double(datagrams.size());
    // The nine other answers are in the models when the measured answer
    // comes in, in the second case.
    const QList<QStringList> earlier = answers.mid(1);

    qsizetype sink = 0;
    const auto intake = [&](bool prefilled) {
        ShareBrowser browser;
        browser.restart();
        if (prefilled) {
            for (const QStringList &answer : std::as_const(earlier)) {
                for (const QString &d : answer)
                    browser.addShareListRecords(d);
            }
        }
        const Timing t = timeOnce([&] {
            for (const QString &d : datagrams)
                browser.addShareListRecords(d);
        });
        sink += browser.fileCount();
        return t;
    };
    TimingSeries fresh, afterOthers, parseOnly, splitOnly;
    // Round 0 warms the allocator and the caches and is not counted.
    for (int round = 0; round <= IntakeRounds; ++round) {
        const Timing f = intake(false);
        const Timing a = intake(true);
        const Timing p = timeOnce([&] {
            for (const QString &d : datagrams)
                sink += parseShareList(d).size();
        });
        const Timing s = timeOnce([&] {
            for (const QString &d : datagrams)
                sink += d.split(u';').size();
        });
        if (round == 0)
            continue;
        fresh.add(f);
        afterOthers.add(a);
        parseOnly.add(p);
        splitOnly.add(s);
    }

    std::printf("intake: %d records in %d datagrams, median of %d rounds, thread cpu time "
                "(wall in brackets)\n",
                IntakeRecords, int(count), IntakeRounds);
    const auto line = [&](const char *label, const Timing &t) {
        std::printf("  %-44s %6.1f us/datagram (%6.1f)  %5.2f us/record   ratio to split %4.1f\n",
                    label, t.cpuUs / count, t.wallUs / count, t.cpuUs / IntakeRecords,
                    t.cpuUs / splitOnly.median().cpuUs);
    };
    line("addShareListRecords, fresh models:", fresh.median());
    line("same, after 9 other answers (18000 rows):", afterOthers.median());
    line("parseShareList alone:", parseOnly.median());
    line("reference, QString::split at ';':", splitOnly.median());
    std::printf("  the whole answer into fresh models: %.2f ms\n", fresh.median().cpuUs / 1000);
    if (sink == 0)
        std::printf("(nothing taken in)\n");
}

// The browser's "delete folder" on owner nodes: the selected rows go with
// ShareListModel::removeRowList.
void benchRemoval(const QList<QStringList> &answers)
{
    constexpr int Rounds = 5;
    qsizetype sink = 0;
    std::printf("removal: %lld answers of %d records in the list (owners in arrival order), "
                "median of %d rounds, thread cpu time (wall in brackets)\n",
                static_cast<long long>(answers.size()), IntakeRecords, Rounds);
    for (int owners : {1, 5}) {
        TimingSeries removal, filtered;
        qsizetype removedRows = 0;
        for (int round = 0; round <= Rounds; ++round) {
            ShareBrowser browser;
            browser.restart();
            for (const QStringList &answer : answers) {
                for (const QString &d : answer)
                    browser.addShareListRecords(d);
            }
            // The rows of the first owners to arrive, as rowsForNode marks them.
            QSet<QString> gone;
            for (int i = 0; i < owners; ++i)
                gone.insert(parseShareList(answers[i].front()).front().owner);
            QList<int> rows;
            for (int r = 0; r < browser.recordCount(); ++r) {
                if (gone.contains(browser.record(r).owner))
                    rows.append(r);
            }
            removedRows = rows.size();
            // A list of its own, so that the model's rows are not shared
            // and removeRowList does not start with a copy.
            const QList<ShareRecord> before(browser.records().cbegin(), browser.records().cend());
            const Timing t = timeOnce([&] { browser.removeRecords(rows); });
            // Reference: the same rows dropped in one pass over a copy.
            const Timing f = timeOnce([&] {
                QList<ShareRecord> kept;
                kept.reserve(before.size());
                qsizetype next = 0;
                for (qsizetype r = 0; r < before.size(); ++r) {
                    if (next < rows.size() && rows[next] == r)
                        ++next;
                    else
                        kept.append(before[r]);
                }
                sink += kept.size();
            });
            sink += browser.recordCount();
            if (round == 0)
                continue;
            removal.add(t);
            filtered.add(f);
        }
        const Timing r = removal.median();
        const Timing f = filtered.median();
        std::printf("  %lld rows of the first %d owner(s) out of %lld: removeRowList %8.1f ms "
                    "(%8.1f); reference, one-pass filter %6.2f ms (%6.2f); ratio %.0f\n",
                    static_cast<long long>(removedRows), owners,
                    static_cast<long long>(answers.size()) * IntakeRecords, r.cpuUs / 1000,
                    r.wallUs / 1000, f.cpuUs / 1000, f.wallUs / 1000, r.cpuUs / f.cpuUs);
    }
    if (sink == 0)
        std::printf("(nothing removed)\n");
}

void printTiming(const char *label, const Timing &t, const Timing &reference, int fileCount)
{
    std::printf("  %-38s %7.1f ms cpu (%7.1f wall) %6.2f us/file   ratio to listing %5.2f\n", label,
                t.cpuUs / 1000, t.wallUs / 1000, t.cpuUs / fileCount, t.cpuUs / reference.cpuUs);
}

int benchResponder(int fileCount, int rounds)
{
    QTemporaryDir dir;
    qint64 createdMs = 0;
    const QString folder =
        makeFolderOfFiles(dir.path(), QStringLiteral("음악"), fileCount, 11, createdMs);
    if (!dir.isValid() || folder.isEmpty())
        return 1;

    ShareEntrySnapshot entry;
    entry.kind = ShareKind::Folder;
    entry.caption = folder;
    entry.comment = QStringLiteral("음악 모음");
    const ShareSnapshot snapshot{entry};

    qint64 sink = 0;
    qint64 listed = 0;
    qint64 counted = 0;
    int datagrams = 0;
    qsizetype recordCount = 0;
    QList<OfferedFile> files;
    QList<ShareRecordText> texts;
    TimingSeries listing, count, walk, whole, recordTexts, packing;
    // Round 0 warms the directory and inode caches and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        const Timing l = timeOnce([&] { listed = plainListing(folder); });
        const Timing c = timeOnce([&] { counted = sharesAnyFile(snapshot) ? 1 : 0; });
        const Timing w = timeOnce([&] {
            forEachOfferedFile(snapshot, [&](const OfferedFile &) {
                ++sink;
                return true;
            });
        });
        const Timing all = timeOnce([&] {
            // What the list job does, with the socket and the pauses left out.
            if (!sharesAnyFile(snapshot))
                return;
            ShareRecordFactory records(Owner);
            qsizetype sent = 0;
            ShareListPacker packer([&](const QString &data) { sent += data.size(); },
                                   [](int) { return true; });
            recordCount = 0;
            forEachOfferedFile(snapshot, [&](const OfferedFile &file) {
                const auto text = shareRecordText(records.record(file));
                recordCount += text ? 1 : 0;
                return !text || packer.appendShareRecord(*text);
            });
            packer.finish();
            datagrams = packer.datagramsSent();
            sink += sent;
        });

        // The record work alone, on files collected beforehand.
        files.clear();
        forEachOfferedFile(snapshot, [&](const OfferedFile &file) {
            files.append(file);
            return true;
        });
        const Timing r = timeOnce([&] {
            ShareRecordFactory records(Owner);
            texts.clear();
            for (const OfferedFile &file : std::as_const(files)) {
                if (const auto text = shareRecordText(records.record(file)))
                    texts.append(*text);
            }
        });
        const Timing p = timeOnce([&] {
            ShareListPacker packer([&](const QString &data) { sink += data.size(); },
                                   [](int) { return true; });
            for (const ShareRecordText &text : std::as_const(texts))
                packer.appendShareRecord(text);
            packer.finish();
        });
        if (round == 0)
            continue;
        listing.add(l);
        count.add(c);
        walk.add(w);
        whole.add(all);
        recordTexts.add(r);
        packing.add(p);
    }

    std::printf("responder: shared folder \"%s\" with comment \"%s\", %d empty files "
                "(created in %lld ms, not timed), median of %d rounds\n",
                qPrintable(QDir(folder).dirName()), qPrintable(entry.comment), fileCount,
                static_cast<long long>(createdMs), rounds);
    std::printf("  %lld files listed, shares any: %lld, %lld records in %d datagrams\n",
                static_cast<long long>(listed), static_cast<long long>(counted),
                static_cast<long long>(recordCount), datagrams);
    const Timing reference = listing.median();
    printTiming("reference, readdir + lstat:", reference, reference, fileCount);
    printTiming("list job without pauses (whole):", whole.median(), reference, fileCount);
    printTiming("  sharesAnyFile (stops at the first):", count.median(), reference, fileCount);
    printTiming("  forEachOfferedFile, empty visitor:", walk.median(), reference, fileCount);
    printTiming("  records + shareRecordText:", recordTexts.median(), reference, fileCount);
    printTiming("  packing the texts:", packing.median(), reference, fileCount);
    if (sink == 0)
        std::printf("(nothing measured)\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int fileCount = intArgument(arguments, 1, 100000);
    const int rounds = intArgument(arguments, 2, 5);
    const QList<QStringList> answers = tenAnswers();
    benchIntake(answers);
    benchRemoval(answers);
    return benchResponder(fileCount, rounds);
}
