/*
 * Carries one parsed command to the running corvina by blocking D-Bus calls, prints the reply and
 * returns the exit code. run() makes sure the service is on the bus, then picks the method for the
 * command; errors of the calls are told in call(). Lists and searches answer later: startRequest()
 * yields an id, waitForAnswers() runs an event loop until AnswersEnded has put that id into
 * m_endedRequests, and Records then fetches the rows. get() takes the same path, queues what was
 * asked for and leaves the new ids to followDownloads(). Rows are plain string lists read by
 * column number, so the column order of the replies matters throughout.
 */
#include "clirunner.h"
#include "terminalecho.h"
#include "terminaltext.h"

#include "busnames.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace corvina {

namespace {

// Given no length, fromUtf16 reads up to the terminating zero: pass only terminated strings, such
// as u"" literals.
QString text(const char16_t *t)
{
    return QString::fromUtf16(t);
}

// Columns line up on a terminal: Korean and other wide characters take two.
int displayWidth(const QString &s)
{
    // Counts UTF-16 units, so "a파일" is 1 + 2 + 2 = 5 columns. A character beyond the 16-bit range
    // is two surrogates of one column each and so comes to two.
    int width = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFF00 && u <= 0xFF60);
        width += wide ? 2 : 1;
    }
    return width;
}

// Columns of a download row.
constexpr int NameColumn = 0;
constexpr int ReceivedColumn = 2;
constexpr int ProgressColumn = 3;
constexpr int StatusColumn = 4;
// Columns 0 to 8 are the ones downloads() has headers for. Id and state come after them, so
// printTable() drops them and only followDownloads() reads them.
constexpr int IdColumn = 9;
constexpr int StateColumn = 10;

// "waiting" is deliberately not busy: followDownloads() treats it as neither under way nor ended,
// which is how it notices a stopped queue.
bool isBusy(const QString &state)
{
    return state == u"connecting" || state == u"receiving";
}

} // namespace

// The two streams are kept as references and must outlive the runner.
CliRunner::CliRunner(QDBusConnection bus, QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), m_bus(bus), m_core(QLatin1StringView(BusService), QLatin1StringView(BusPath),
                                          QLatin1StringView(BusInterface), bus),
      m_out(out), m_err(err)
{
    // Milliseconds: a blocking call gives up after a minute and comes back as an error reply.
    m_core.setTimeout(60000);
    // Subscribed here, before a request can be sent, so that the end of a quick one is not missed.
    // The slot's parameter type has to match the signal's.
    const auto listen = [this](const char *signal, const char *slot) {
        m_bus.connect(QLatin1StringView(BusService), QLatin1StringView(BusPath),
                      QLatin1StringView(BusInterface), QLatin1StringView(signal), this, slot);
    };
    listen("AnswersEnded", SLOT(onAnswersEnded(qulonglong)));
}

void CliRunner::onAnswersEnded(qulonglong request)
{
    // Runs only while an event loop does, that is inside waitForAnswers() or the pauses of
    // followDownloads(). Ids stay in the set, so a wait that begins after the end still finds its
    // id.
    m_endedRequests.insert(request);
}

int CliRunner::run(const CliRequest &request)
{
    // The order matters: interface() is null without a connection, so it is tested before it is
    // used. Checking here gives an absent program its own exit code and a hint instead of a bare
    // bus error.
    if (!m_bus.isConnected() || !m_bus.interface() ||
        !m_bus.interface()->isServiceRegistered(QLatin1StringView(BusService))) {
        m_err << text(u"실행 중인 corvina가 없습니다. 먼저 'corvina --headless'로 (또는 창으로) "
                      u"시작하세요.")
              << Qt::endl;
        return NoInstance;
    }
    switch (request.command) {
    case CliRequest::Command::Peers:
        return peers(request);
    case CliRequest::Command::List:
        return list(request);
    case CliRequest::Command::Search:
        return search(request);
    case CliRequest::Command::Get:
        return get(request);
    case CliRequest::Command::Downloads:
        return downloads(request);
    case CliRequest::Command::Start:
        // Success here says only that the program took the call without an error, not that
        // downloads have begun or ended.
        return call(QStringLiteral("StartAll"), {}) ? Success : Failed;
    case CliRequest::Command::Stop:
        return call(QStringLiteral("Stop"), {}) ? Success : Failed;
    case CliRequest::Command::Share:
        return share(request);
    case CliRequest::Command::Check:
        return check(request);
    case CliRequest::Command::Network:
        return network(request);
    }
    // Each command above returns from its own case; this is reached only by a value outside the
    // enum.
    return Usage;
}

// Blocks until the reply or the timeout. On failure, or when the reply carries nothing, *result
// stays as it was, so callers pass an empty QVariant and then read no rows or an id of 0 from it.
bool CliRunner::call(const QString &method, const QList<QVariant> &arguments, QVariant *result,
                     QString *errorName)
{
    const QDBusMessage reply = m_core.callWithArgumentList(QDBus::Block, method, arguments);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A caller that passes errorName can ask for the password and try again, so PasswordNeeded
        // is not printed for it. Other errors are printed either way, and so is PasswordNeeded
        // when errorName is null.
        if (errorName)
            *errorName = reply.errorName();
        if (!errorName || !errorName->endsWith(u"PasswordNeeded"))
            m_err << visibleText(reply.errorMessage()) << Qt::endl;
        return false;
    }
    if (result && !reply.arguments().isEmpty())
        *result = reply.arguments().first();
    return true;
}

namespace {

// QtDBus hands over nested lists still packed in a QDBusArgument, which has to be unpacked by a
// cast. A QVariant that holds no table, such as an empty one, gives no rows.
QList<QStringList> tableOf(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QStringList>>(value.value<QDBusArgument>());
    return value.value<QList<QStringList>>();
}

} // namespace

// headers and keys name the same columns in the same order. Rows may be longer, their surplus
// columns being left out, or shorter.
void CliRunner::printTable(const QStringList &headers, const QStringList &keys,
                           const Table &peerRows, const CliRequest &request)
{
    // JSON wins over plain and ignores noHeader. Each value is a string, sizes included, and a
    // missing cell becomes an empty one; no rows still make a valid, empty array.
    if (request.json) {
        const Table &rows = peerRows;
        QJsonArray array;
        for (const QStringList &row : rows) {
            QJsonObject object;
            for (qsizetype c = 0; c < keys.size(); ++c)
                object.insert(keys[c], row.value(c));
            array.append(object);
        }
        m_out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
        return;
    }
    // Cells are converted before the widths are measured, so that the padding fits what is really
    // printed.
    Table rows;
    for (const QStringList &row : peerRows) {
        QStringList shown;
        for (const QString &cell : row)
            shown.append(visibleText(cell));
        rows.append(shown);
    }
    if (request.plain) {
        if (!request.noHeader)
            m_out << headers.join(u'\t') << Qt::endl;
        for (const QStringList &row : rows)
            m_out << row.mid(0, headers.size()).join(u'\t') << Qt::endl;
        return;
    }
    // Each column is as wide as its widest cell, header included, even when the header itself is
    // not printed.
    QList<int> widths;
    for (const QString &h : headers)
        widths.append(displayWidth(h));
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < headers.size(); ++c)
            widths[c] = qMax(widths[c], displayWidth(row.value(c)));
    }
    // Two spaces part the columns and the last one is not padded. In a column 10 wide, "파일" takes
    // 4, so 10 - 4 + 2 = 8 spaces follow it.
    const auto line = [&](const QStringList &cells) {
        QString out;
        for (qsizetype c = 0; c < headers.size(); ++c) {
            const QString cell = cells.value(c);
            out += cell;
            if (c + 1 < headers.size())
                out += QString(widths[c] - displayWidth(cell) + 2, u' ');
        }
        m_out << out.trimmed() << Qt::endl;
    };
    if (!request.noHeader)
        line(headers);
    for (const QStringList &row : rows)
        line(row);
}

// An exact address wins at once, even over names already matched; names are compared without
// regard to case and must match just one row. The columns are those peers() prints: workgroup,
// name, address. An empty result has already been explained on m_err, so callers just return
// Failed.
QStringList CliRunner::findPeer(const QString &computer)
{
    QVariant value;
    if (!call(QStringLiteral("Peers"), {}, &value))
        return {};
    QList<QStringList> found;
    for (const QStringList &peer : tableOf(value)) {
        if (peer.value(2) == computer)
            return peer; // an address names one computer
        if (peer.value(1).compare(computer, Qt::CaseInsensitive) == 0)
            found.append(peer);
    }
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        m_err << text(u"알 수 없는 컴퓨터입니다: ") << visibleText(computer) << Qt::endl;
        return {};
    }
    // Two computers claim the name: which one is meant only its address says.
    QStringList addresses;
    for (const QStringList &peer : std::as_const(found))
        addresses.append(peer.value(2));
    m_err << text(u"이 이름의 컴퓨터가 여럿입니다(") << visibleText(addresses.join(u", "))
          << text(u"). 주소로 지정하세요: ") << visibleText(computer) << Qt::endl;
    return {};
}

int CliRunner::peers(const CliRequest &request)
{
    QVariant value;
    if (!call(QStringLiteral("Peers"), {}, &value))
        return Failed;
    // Finding no computers is not a failure: the table is just empty.
    printTable({text(u"작업그룹"), text(u"컴퓨터"), text(u"주소")},
               {QStringLiteral("workgroup"), QStringLiteral("name"), QStringLiteral("address")},
               tableOf(value), request);
    return Success;
}

// 0 stands for failure, so it cannot serve as an id; toULongLong() also gives 0 when the reply
// holds no number.
qulonglong CliRunner::startRequest(const QString &method, const QString &argument)
{
    QVariant value;
    if (!call(method, {argument}, &value))
        return 0;
    return value.toULongLong();
}

// Returns at once if the id has already ended or limitMs is not positive. Otherwise it looks again
// after slices of 100 ms, so it may overrun the limit by about one slice.
bool CliRunner::waitForAnswers(qulonglong request, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_endedRequests.contains(request) && clock.elapsed() < limitMs) {
        // The loop is what lets the AnswersEnded slot run; a plain sleep would never see the end.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_endedRequests.contains(request);
}

namespace {

// Follows the column order of a Records row. list() and get() read name, folder and address from
// it as columns 0, 3 and 5, so a change here concerns them too.
const QStringList RecordKeys = {QStringLiteral("name"),     QStringLiteral("size"),
                                QStringLiteral("comment"),  QStringLiteral("folder"),
                                QStringLiteral("owner"),    QStringLiteral("address"),
                                QStringLiteral("protected")};

// Brings a typed folder into the form the records are compared in: "music/old" becomes
// "music\old\", and a closing backslash is not doubled.
QString asFolder(QString folder)
{
    folder.replace(u'/', u'\\');
    return folder.endsWith(u'\\') ? folder : folder + u'\\';
}

} // namespace

int CliRunner::list(const CliRequest &request)
{
    const QStringList peer = findPeer(request.arguments.value(0));
    if (peer.isEmpty())
        return Failed;
    const qulonglong requestId = startRequest(QStringLiteral("ListShares"), peer[2]);
    if (requestId == 0)
        return Failed;
    // The result is not looked at: after two minutes the rows that have come so far are shown, and
    // the command still succeeds.
    waitForAnswers(requestId, 120000);
    QVariant value;
    if (!call(QStringLiteral("Records"), {requestId}, &value))
        return Failed;
    const QString folder =
        request.arguments.size() > 1 ? asFolder(request.arguments[1]) : QString();
    Table rows;
    for (const QStringList &r : tableOf(value)) {
        // The folder must match exactly, case included, so rows of its subfolders are left out.
        // Without a folder argument all of this computer's rows are shown.
        if (r.value(5) == peer[2] && (folder.isEmpty() || r.value(3) == folder))
            rows.append(r);
    }
    printTable({text(u"파일"), text(u"크기"), text(u"설명"), text(u"폴더"), text(u"소유자"),
                text(u"주소"), text(u"비밀번호")},
               RecordKeys, rows, request);
    return Success;
}

// Like list(), but not tied to one computer, so the rows are printed unfiltered. Here too a
// timeout shows what has arrived.
int CliRunner::search(const CliRequest &request)
{
    const qulonglong requestId = startRequest(QStringLiteral("Search"), request.arguments.value(0));
    if (requestId == 0)
        return Failed;
    waitForAnswers(requestId, 120000);
    QVariant value;
    if (!call(QStringLiteral("Records"), {requestId}, &value))
        return Failed;
    printTable({text(u"파일"), text(u"크기"), text(u"설명"), text(u"폴더"), text(u"소유자"),
                text(u"주소"), text(u"비밀번호")},
               RecordKeys, tableOf(value), request);
    return Success;
}

// Reads one line per call; at the end of the input the password is empty. Only a terminal gets a
// prompt.
QString CliRunner::readPassword(const QString &prompt)
{
    if (!::isatty(STDIN_FILENO)) {
        // A script gives it on the input, one line.
        std::string line;
        std::getline(std::cin, line);
        return QString::fromLocal8Bit(line.c_str());
    }
    // The prompt goes to the error stream, which keeps tables and JSON on the output clean for a
    // pipe.
    m_err << prompt << Qt::flush;
    std::string line;
    {
        // Lives only for this block, so it is gone before anything more is printed.
        const TerminalEchoOff quiet(STDIN_FILENO);
        std::getline(std::cin, line);
    }
    m_err << Qt::endl;
    return QString::fromLocal8Bit(line.c_str());
}

int CliRunner::get(const CliRequest &request)
{
    const QStringList peer = findPeer(request.arguments.value(0));
    if (peer.isEmpty())
        return Failed;
    // An empty target means the directory corvina-cli was started in. The path is made absolute
    // because the running program is another process with its own working directory: "music" given
    // in /tmp is sent as /tmp/music.
    QString folder = request.targetFolder;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    folder = QDir(QDir::currentPath()).absoluteFilePath(folder);
    QString password;
    if (request.askPassword)
        password = readPassword(text(u"비밀번호: "));

    // The owner's list first: what is fetched is what it offers.
    const qulonglong requestId = startRequest(QStringLiteral("ListShares"), peer[2]);
    if (requestId == 0)
        return Failed;
    QStringList files;
    QStringList folders;
    // A closing slash or backslash marks a folder: "a\" is one, "a\b.txt" is a file. The first
    // argument is the computer and is skipped.
    for (const QString &path : request.arguments.mid(1))
        (path.endsWith(u'\\') || path.endsWith(u'/') ? folders : files).append(path);
    // Tells whether the records so far already hold each file asked for. A file is known by its
    // folder and name joined, "a\" + "b.txt", so a path has to be typed with the list's own
    // backslashes and case.
    const auto allFilesListed = [&] {
        QVariant value;
        if (!call(QStringLiteral("Records"), {requestId}, &value))
            return false;
        QSet<QString> offered;
        for (const QStringList &r : tableOf(value)) {
            if (r.value(5) == peer[2])
                offered.insert(r.value(3) + r.value(0));
        }
        for (const QString &f : files) {
            if (!offered.contains(f))
                return false;
        }
        return true;
    };
    // Plain files can be queued as soon as they are all listed. A folder has to wait for the end
    // of the answers, since its contents are not known sooner. The last slice is cut to the time
    // left: after 119800 ms it is 200. When the time is up, queueing is tried all the same.
    QElapsedTimer waited;
    waited.start();
    while (!m_endedRequests.contains(requestId) && waited.elapsed() < 120000 &&
           !(folders.isEmpty() && allFilesListed()))
        waitForAnswers(requestId, qMin<qint64>(500, 120000 - waited.elapsed()));

    QList<qulonglong> added;
    // Adds the new ids to added. If a password is needed and none was given yet, it is asked for
    // once and kept, so that later calls send it from the start.
    const auto queue = [&](const QString &method, const QList<QVariant> &arguments) {
        QString error;
        QVariant value;
        if (call(method, arguments, &value, &error)) {
            added += qdbus_cast<QList<qulonglong>>(value);
            return true;
        }
        if (!error.endsWith(u"PasswordNeeded") || !password.isEmpty())
            return false;
        password = readPassword(text(u"비밀번호: "));
        QList<QVariant> again = arguments;
        // The password is the last argument: index 5 for QueueFiles, 6 for QueueFolder, which has
        // one more flag before it. Keep this in step with the argument lists below.
        again[5 + (method == u"QueueFolder" ? 1 : 0)] = password;
        // No error name is taken this time, so a second refusal is printed instead of leading to
        // another question.
        if (!call(method, again, &value))
            return false;
        added += qdbus_cast<QList<qulonglong>>(value);
        return true;
    };
    bool ok = true;
    // The files go in one call, the folders in one call each. &= does not short-circuit, so a
    // refused call does not keep the others from being tried.
    if (!files.isEmpty())
        ok &= queue(QStringLiteral("QueueFiles"),
                    {requestId, peer[2], files, folder, !request.resume, password});
    for (const QString &f : std::as_const(folders))
        ok &= queue(QStringLiteral("QueueFolder"),
                    {requestId, peer[2], asFolder(f), folder, !request.resume, true, password});
    // With no new entries there is nothing to follow, even if the calls themselves went well.
    if (added.isEmpty())
        return Failed;
    const int outcome = followDownloads(added);
    // What was queued is followed to its end, but a refused part still makes the whole command
    // fail.
    return ok ? outcome : Failed;
}

// Shows the entries' progress until each has ended; success only when every
// one ended complete. Entries are followed by their ids, whatever others do
// to the list meanwhile.
int CliRunner::followDownloads(const QList<qulonglong> &ids)
{
    // A terminal gets one line redrawn in place; a pipe or file gets a line whenever an entry's
    // status changes.
    const bool terminal = ::isatty(STDOUT_FILENO);
    QHash<qulonglong, QString> shown;
    QHash<qulonglong, QStringList> lastSeen;
    QElapsedTimer idle; // how long nothing of the list has been under way
    idle.start();
    bool restarted = false;
    for (;;) {
        QVariant value;
        if (!call(QStringLiteral("Downloads"), {}, &value))
            return Failed;
        const Table table = tableOf(value);
        QHash<qulonglong, QStringList> byId;
        bool anyBusy = false;
        for (const QStringList &entry : table) {
            byId.insert(entry.value(IdColumn).toULongLong(), entry);
            // Looks at the whole list, not just our ids: while others' downloads run, ours may
            // rightly be waiting their turn and the queue is not stopped.
            anyBusy |= isBusy(entry.value(StateColumn));
        }
        if (anyBusy)
            idle.restart();
        int ended = 0;
        int complete = 0;
        QStringList progress;
        for (qulonglong id : ids) {
            // An entry another caller removed ends as it was last seen.
            const bool gone = !byId.contains(id);
            // An id that was never seen gets an empty row, which counts as ended but not complete.
            // One removed after it was complete still counts as complete.
            const QStringList entry = gone ? lastSeen.value(id) : byId.value(id);
            lastSeen.insert(id, entry);
            const QString state = entry.value(StateColumn);
            const QString status = entry.value(StatusColumn);
            // Whatever is neither waiting nor busy counts as ended, so a new state for unfinished
            // entries would have to be added here or to isBusy().
            if (gone || (state != u"waiting" && !isBusy(state))) {
                ++ended;
                complete += state == u"complete";
            }
            if (terminal) {
                if (isBusy(state))
                    progress.append(visibleText(entry.value(NameColumn)) + u' ' +
                                    entry.value(ProgressColumn) + u' ' + status);
            } else if (!gone && shown.value(id) != status) {
                shown.insert(id, status);
                m_out << visibleText(entry.value(NameColumn)) << u'\t'
                      << (status.isEmpty() ? text(u"대기") : status) << u'\t'
                      << entry.value(ReceivedColumn) << Qt::endl;
            }
        }
        if (terminal) {
            // The bar counts ended entries, not bytes: 1 of 3 is 33 percent, so 33 / 5 = 6 marks
            // and 14 spaces.
            const int percent = ids.isEmpty() ? 100 : ended * 100 / int(ids.size());
            const int filled = percent / 5;
            // The carriage return goes back to the start of the line and the closing sequence
            // clears what a longer line left behind. Without a newline the flush is needed to show
            // it.
            m_out << u'\r' << u'[' << QString(filled, u'#') << QString(20 - filled, u' ')
                  << QStringLiteral("] ") << ended << u'/' << ids.size() << QStringLiteral("  ")
                  << progress.join(u", ") << QStringLiteral("\x1b[K") << Qt::flush;
        }
        if (ended == ids.size()) {
            if (terminal)
                m_out << Qt::endl;
            // Names each entry that did not complete, with its last status or word that it was
            // removed from the list.
            for (qulonglong id : ids) {
                const QStringList entry = lastSeen.value(id);
                if (entry.value(StateColumn) != u"complete")
                    m_err << visibleText(entry.value(NameColumn)) << QStringLiteral(": ")
                          << (byId.contains(id) ? entry.value(StatusColumn)
                                                : text(u"목록에서 지워졌습니다"))
                          << Qt::endl;
            }
            return complete == ids.size() ? Success : Failed;
        }
        // Nothing under way, ours still waiting: the queue was stopped.
        if (idle.elapsed() > 3000) {
            // StartAll is tried once per command: after about 3 seconds of standstill it is sent,
            // and after 3 more without any download under way this gives up. restarted is never
            // reset, so a later standstill ends it directly.
            if (restarted) {
                if (terminal)
                    m_out << Qt::endl;
                m_err << text(u"다운로드가 멈춰 있습니다. 'corvina-cli start'로 다시 시작하세요.")
                      << Qt::endl;
                return Failed;
            }
            call(QStringLiteral("StartAll"), {});
            restarted = true;
            idle.restart();
        }
        QEventLoop loop;
        // Polls about four times a second, and the event loop keeps bus signals delivered
        // meanwhile.
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int CliRunner::downloads(const CliRequest &request)
{
    QVariant value;
    if (!call(QStringLiteral("Downloads"), {}, &value))
        return Failed;
    // The first five columns must stay in the order of the column constants above, which
    // followDownloads() uses on the same rows.
    printTable({text(u"파일"), text(u"크기"), text(u"받은량"), text(u"진행"), text(u"상태"),
                text(u"저장 위치"), text(u"소유자"), text(u"소유자 IP"), text(u"원본 위치")},
               {QStringLiteral("name"), QStringLiteral("size"), QStringLiteral("received"),
                QStringLiteral("progress"), QStringLiteral("status"), QStringLiteral("target"),
                QStringLiteral("owner"), QStringLiteral("address"), QStringLiteral("folder")},
               tableOf(value), request);
    return Success;
}

int CliRunner::share(const CliRequest &request)
{
    if (request.shareAction == u"list") {
        QVariant value;
        if (!call(QStringLiteral("Shares"), {}, &value))
            return Failed;
        printTable({text(u"경로"), text(u"종류"), text(u"크기"), text(u"설명"), text(u"비밀번호")},
                   {QStringLiteral("path"), QStringLiteral("kind"), QStringLiteral("size"),
                    QStringLiteral("comment"), QStringLiteral("protected")},
                   tableOf(value), request);
        return Success;
    }
    // Made absolute for the same reason as the target folder in get(). Whether the path exists is
    // not checked here.
    const QString path = QDir(QDir::currentPath()).absoluteFilePath(request.arguments.value(0));
    if (request.shareAction == u"remove")
        return call(QStringLiteral("RemoveShare"), {path}) ? Success : Failed;
    QString password;
    if (request.askPassword) {
        password = readPassword(text(u"비밀번호: "));
        // Asked twice only at a terminal, where typing is unseen. A script gives one line, and a
        // second read would take the next one; the isatty test must therefore come first.
        if (::isatty(STDIN_FILENO) && readPassword(text(u"비밀번호 확인: ")) != password) {
            m_err << text(u"비밀번호가 일치하지 않습니다.") << Qt::endl;
            return Failed;
        }
    }
    return call(QStringLiteral("AddShare"), {path, request.comment, password}) ? Success : Failed;
}

// Without an argument the network is checked and may give several rows; with one, that computer is
// probed and gives a single row.
int CliRunner::check(const CliRequest &request)
{
    QVariant value;
    Table rows;
    if (request.arguments.isEmpty()) {
        if (!call(QStringLiteral("CheckNetwork"), {}, &value))
            return Failed;
        rows = tableOf(value);
    } else {
        if (!call(QStringLiteral("Probe"), {request.arguments[0]}, &value))
            return Failed;
        // The label fills the first column, and the reply's list supplies verdict, finding and
        // advice after it.
        rows.append(QStringList{text(u"컴퓨터 ") + request.arguments[0]} + value.toStringList());
    }
    printTable({text(u"점검"), text(u"결과"), text(u"내용"), text(u"할 일")},
               {QStringLiteral("check"), QStringLiteral("verdict"), QStringLiteral("finding"),
                QStringLiteral("advice")},
               rows, request);
    // The exit code hangs on the displayed verdict: one row with exactly this word makes the
    // command fail, after the whole table was printed. The word must stay the same as the one the
    // service sends.
    for (const QStringList &row : std::as_const(rows)) {
        if (row.value(1) == u"문제")
            return Failed;
    }
    return Success;
}

int CliRunner::network(const CliRequest &request)
{
    if (request.arguments.value(0) == u"allow")
        return call(QStringLiteral("AllowNetwork"), {}) ? Success : Failed;
    // Only "on" sends true; any other second argument, or none, sends false.
    if (request.arguments.value(0) == u"everywhere")
        return call(QStringLiteral("ShareOnEveryNetwork"), {request.arguments.value(1) == u"on"})
                   ? Success
                   : Failed;
    QVariant value;
    if (!call(QStringLiteral("SharingNetwork"), {}, &value))
        return Failed;
    const QStringList state = value.toStringList();
    // The reply is one flat list, so the braces make it a table of a single row.
    printTable({text(u"네트워크"), text(u"공유"), text(u"모든 네트워크")},
               {QStringLiteral("network"), QStringLiteral("sharing"), QStringLiteral("everywhere")},
               {state}, request);
    return Success;
}

} // namespace corvina
