/*
 * Converts the core's records, downloads, shares and check results into the dictionaries and rows
 * that go over the bus, and its enumerators into fixed tokens. The conversions keep no state and
 * change nothing in what they are given. Sizes held as text are parsed into numbers here, with -1
 * where no size can be given. Passwords don't leave through these values: only a flag tells that
 * there is one. Callers on the bus depend on the keys, value types and tokens, so changing one
 * changes the interface.
 */
#include "bus/busvalues.h"

#include "diagnostics/networkchecktexts.h"
#include "downloads/downloadplan.h"
#include "downloads/downloadtexts.h"
#include "peers/peerdirectory.h"

#include "common/asciitext.h"

#include "bytecount.h"

#include <QDateTime>

namespace corvina {

namespace {

QString key(const char *name)
{
    return QLatin1StringView(name);
}

// The leading count of a text such as "3 files", or -1.
qint64 leadingNumber(const QString &text)
{
    // "3 files" is cut to "3" and gives 3; a text without a space is parsed whole.
    const QString digits = text.section(u' ', 0, 0);
    return parseByteCount(digits).value_or(-1);
}

} // namespace

QVariantMap busPeer(const QString &workgroup, const Peer &computer, qint64 lastHeardMs, bool online)
{
    return {{key("workgroup"), workgroup},
            {key("name"), computer.name},
            {key("address"), computer.address},
            {key("lastHeard"), lastHeardMs},
            {key("online"), online}};
}

// The values are given by position, so their order must stay that of BusRow's fields. Unlike
// busRecord, a row carries no joined path: the directory and name go separately.
BusRow busRow(const ShareRecord &record)
{
    return {record.name,
            record.directory,
            parseByteCount(record.size).value_or(qint64(-1)),
            record.comment,
            record.owner,
            record.ownerIp,
            PasswordCheck().protects(record)};
}

// The path joins directory and name with nothing between them, so the directory has to bring its
// own closing separator. The explicit QString makes the sum a finished string before it goes into
// a QVariant.
QVariantMap busRecord(const ShareRecord &record)
{
    return {{key("name"), record.name},
            {key("path"), QString(record.directory + record.name)},
            {key("folder"), record.directory},
            {key("size"), parseByteCount(record.size).value_or(qint64(-1))},
            {key("comment"), record.comment},
            {key("owner"), record.owner},
            {key("address"), record.ownerIp},
            {key("protected"), PasswordCheck().protects(record)}};
}

namespace {

qsizetype utf8Bytes(const QString &text)
{
    // Counts UTF-16 units without converting the text. Each half of a surrogate pair counts 2,
    // which makes the 4 bytes of a character beyond U+FFFF; "a한" gives 1 + 3 = 4.
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}

} // namespace

qsizetype busRecordBytes(const ShareRecord &record)
{
    // Eight keys with their variants and padding: well under 32 bytes each.
    constexpr qsizetype Framing = 8 * 32 + 16;
    // Name and directory count twice because busRecord sends them again inside the path. With a
    // name of 5 bytes, a directory of 4 and the other texts empty, this is 272 + 10 + 8 = 290. A
    // key added to busRecord must be added here and in Framing, or the bound no longer holds.
    return Framing + 2 * utf8Bytes(record.name) + 2 * utf8Bytes(record.directory) +
           utf8Bytes(record.comment) + utf8Bytes(record.owner) + utf8Bytes(record.ownerIp);
}

// The reason is empty unless the state is Failed, so a failure left in the entry is not told in
// another state. A stored password marks the entry protected even when isProtected is not set.
QVariantMap busDownload(const DownloadEntry &e)
{
    return {{key("id"), QVariant::fromValue<qulonglong>(e.id)},
            {key("name"), e.fileName},
            {key("folder"), e.sourceFolder},
            {key("path"), e.remotePath()},
            {key("owner"), e.ownerName},
            {key("address"), e.ownerIp},
            {key("target"), e.localTarget},
            {key("size"), e.size},
            {key("received"), e.received},
            {key("percent"), e.percent()},
            {key("overwrite"), e.overwrite},
            {key("protected"), e.isProtected || !e.password.isEmpty()},
            {key("state"), downloadStateToken(e.state)},
            {key("reason"),
             e.state == DownloadState::Failed ? downloadFailureToken(e.failure) : QString()},
            {key("status"), downloadStateText(e)}};
}

QVariantMap busShare(const ShareEntry &e)
{
    // The same sizeText is read in two ways: for a folder its leading number is the count of
    // files, for a file the size. A folder with "12 files" gives size -1 and files 12, and an
    // unreadable count becomes 0 files. A password made only of blanks counts as none.
    const bool folder = e.isFolder();
    return {{key("path"), ShareRegistry::fullPath(e)},
            {key("kind"), folder ? key("folder") : key("file")},
            {key("size"), folder ? qint64(-1) : leadingNumber(e.sizeText)},
            {key("files"), folder ? int(qMax<qint64>(leadingNumber(e.sizeText), 0)) : 1},
            {key("comment"), e.comment},
            {key("protected"), !trimBlanks(e.password).isEmpty()}};
}

QString verdictToken(CheckResult::Verdict verdict)
{
    switch (verdict) {
    case CheckResult::Verdict::Good:
        return key("ok");
    case CheckResult::Verdict::Warning:
        return key("warning");
    case CheckResult::Verdict::Bad:
        break;
    }
    // Bad arrives here by its break, as would a value outside the enumeration. Without a default
    // label, the compiler can warn when a new verdict is not handled.
    return key("problem");
}

// Without a verdict both verdict keys are still present, as empty strings, so a reader finds the
// same six keys in every row.
QVariantMap busCheck(const QString &check, const QString &title,
                     std::optional<CheckResult::Verdict> verdict, const QString &finding,
                     const QString &advice)
{
    return {{key("check"), check},
            {key("title"), title},
            {key("verdict"), verdict ? verdictToken(*verdict) : QString()},
            {key("verdictText"), verdict ? NetworkCheckTexts::verdict(*verdict) : QString()},
            {key("finding"), finding},
            {key("advice"), advice}};
}

QVariantMap busCheck(const QString &check, const QString &title, const CheckResult &result)
{
    return busCheck(check, title, result.verdict, result.finding, result.advice);
}

QString startRefusalToken(DownloadEngine::StartRefusal why)
{
    using Why = DownloadEngine::StartRefusal;
    switch (why) {
    case Why::Complete:
        return QStringLiteral("complete");
    case Why::UnderWay:
        return QStringLiteral("under-way");
    case Why::TargetTaken:
        return QStringLiteral("target-taken");
    case Why::CompletedByAnother:
        return QStringLiteral("completed-by-another");
    case Why::TargetRefused:
        return QStringLiteral("target-refused");
    case Why::PasswordForgotten:
        return QStringLiteral("password-needed");
    }
    // Reached only by a value the switch does not list; a new refusal needs its own case, or
    // callers are told "unknown".
    return QStringLiteral("unknown");
}

} // namespace corvina
