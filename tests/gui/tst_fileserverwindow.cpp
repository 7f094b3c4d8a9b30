/*
 * Drives a FileServerWindow through serves on this machine and checks what its owner would see.
 * Tests build the form with a scripted prompter, usually pick out its controls through Parts, and
 * show it where a start is wanted, because the start comes with a timer tick and not in the
 * constructor. Waiting macros then run the event loop until the server listens, the window hides
 * or the caption changes. A LoopbackRequester plays the receiving computer, while signal spies
 * record how the serve ended. The files served lie in one temporary folder shared by the tests, so
 * tests use file names of their own.
 */
#include "copyanimation.h"
#include "fileserverwindow.h"
#include "loopbackrequester.h"
#include "pathshortener.h"
#include "programidentity.h"
#include "scriptedprompter.h"
#include "testfiles.h"

#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using quenby::CopyAnimation;
using quenby::FileServer;
using quenby::FileServerWindow;
using End = quenby::FileServer::End;

namespace {

// Replaces the default wait of the QTRY macros where a whole transfer has to finish, which may
// take longer on a loaded machine.
constexpr int TransferPatienceMs = 20000;
// 32 MiB has to be more than the sending and receiving sockets can hold together; otherwise the
// server could hand over the whole file while the requester is not reading, and the streaming test
// would find no pause.
constexpr qsizetype BeyondSocketBuffers = 32 * 1024 * 1024;

// Builds the seven arguments of a good start, in the order the window expects. The size is a
// separate text and need not match the file, which lets a row claim 0 for a file of 5000 bytes.
// Keep the order: refusedStarts_data changes index 5 as the offset and the last entry as the
// token.
QStringList startArguments(quint16 port, const QString &path, const QString &size,
                           const QString &offset, const QString &name = QStringLiteral("kim"))
{
    return {QStringLiteral("127.0.0.1"),
            QString::number(port),
            name,
            path,
            size,
            offset,
            QString::fromLatin1(corvina::LaunchToken)};
}

QString title()
{
    return QString::fromUtf8(corvina::FileServerTitle);
}

// The form's parts, found the way a user of the window sees them: by name.
struct Parts
{
    // findChild gives null for a name or type that does not match, so a renamed control shows up
    // here as a null pointer.
    explicit Parts(FileServerWindow &form)
        : copyAnimation(form.findChild<CopyAnimation *>(QStringLiteral("copyAnimation"))),
          recipientLabel(form.findChild<QLabel *>(QStringLiteral("recipientLabel"))),
          fileNameLabel(form.findChild<QLabel *>(QStringLiteral("fileNameLabel"))),
          progressBar(form.findChild<QProgressBar *>(QStringLiteral("progressBar"))),
          countLabel(form.findChild<QLabel *>(QStringLiteral("countLabel"))),
          stopButton(form.findChild<QPushButton *>(QStringLiteral("stopButton"))),
          firstTickTimer(form.findChild<QTimer *>(QStringLiteral("firstTickTimer")))
    {}

    // Only components() asks this; the other tests use the pointers directly and would crash on a
    // missing control.
    bool complete() const
    {
        return copyAnimation && recipientLabel && fileNameLabel && progressBar && countLabel &&
               stopButton && firstTickTimer;
    }

    // The form owns the controls. The pointers are valid only while the form lives, so Parts is
    // declared after it in each test.
    CopyAnimation *copyAnimation;
    QLabel *recipientLabel;
    QLabel *fileNameLabel;
    QProgressBar *progressBar;
    QLabel *countLabel;
    QPushButton *stopButton;
    QTimer *firstTickTimer;
};

} // namespace

class tst_FileServerWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void components();
    void window();
    void refusedStarts_data();
    void refusedStarts();
    void servesAndShows_data();
    void servesAndShows();
    void longPathIsShortened();
    void progressShownWhileStreaming();
    void failureCaptionShown_data();
    void failureCaptionShown();
    void stopButtonWhileWaiting();
    void minimisedWindowKeepsServing();

private:
    // Removed with everything in it when the test object goes.
    QTemporaryDir m_folder;
};

// Runs once before the other tests. A failure here makes Qt Test skip them, so none works with a
// folder that was not created.
void tst_FileServerWindow::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

// Looks at the form as constructed: it is not shown and no waiting macro runs, so the first tick
// has had no chance to change a text or start the animation.
void tst_FileServerWindow::components()
{
    ScriptedPrompter prompter;
    FileServerWindow form({}, &prompter);
    const Parts parts(form);
    QVERIFY(parts.complete());

    QCOMPARE(form.objectName(), QStringLiteral("fileServerWindow"));
    QVERIFY(!parts.copyAnimation->isActive());
    QCOMPARE(parts.recipientLabel->text(), QString::fromUtf16(u"받는사람"));
    QCOMPARE(parts.recipientLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(parts.recipientLabel->font().family(), QString::fromUtf16(u"굴림체"));
    QCOMPARE(parts.recipientLabel->font().pixelSize(), 12);
    QCOMPARE(parts.fileNameLabel->text(), QString::fromUtf16(u"전송중인 파일명"));
    QCOMPARE(parts.fileNameLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(parts.progressBar->minimum(), 0);
    QCOMPARE(parts.progressBar->maximum(), 100);
    QCOMPARE(parts.progressBar->value(), 0);
    QCOMPARE(parts.countLabel->text(), QStringLiteral("0/0 KB"));
    // Tests the one bit, because the label may combine it with a vertical alignment; the centred
    // labels above are compared as a whole value.
    QVERIFY(parts.countLabel->alignment() & Qt::AlignRight);
    QCOMPARE(parts.stopButton->text(), QString::fromUtf16(u"중지(&C)"));
    QCOMPARE(parts.stopButton->font().family(), QString::fromUtf16(u"굴림체"));
    QCOMPARE(parts.stopButton->font().pixelSize(), 12);
    // Names from other computers are shown as they are, never as markup.
    QCOMPARE(parts.recipientLabel->textFormat(), Qt::PlainText);
    QCOMPARE(parts.fileNameLabel->textFormat(), Qt::PlainText);

    // buildWindow enabled the timer; its tick has not come yet.
    QCOMPARE(parts.firstTickTimer->interval(), 10);
    QVERIFY(parts.firstTickTimer->isActive());
    // The argument list is empty, which is refused later, on the tick. Construction alone must not
    // report it.
    QVERIFY(prompter.informations.isEmpty());
}

void tst_FileServerWindow::window()
{
    ScriptedPrompter prompter;
    FileServerWindow form({}, &prompter);

    QCOMPARE(form.windowTitle(), title());
    QCOMPARE(form.size(), QSize(316, 170));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(form.minimumSize(), QSize(316, 170));
    QCOMPARE(form.maximumSize(), QSize(316, 170));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre of a rectangle is rounded to whole pixels, so the two centres may differ by one
    // pixel in each direction, 2 in the Manhattan length.
    QVERIFY((form.geometry().center() - screen.center()).manhattanLength() <= 2);
    // It never takes the owner's keyboard, and no key ends a transfer.
    QVERIFY(form.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
    auto *stop = form.findChild<QPushButton *>(QStringLiteral("stopButton"));
    QCOMPARE(stop->focusPolicy(), Qt::NoFocus);
    // The caption holds "&C", from which a button normally takes Alt+C as its shortcut. An empty
    // shortcut shows that it was cleared, and the loop below sends that very key.
    QVERIFY(stop->shortcut().isEmpty());
    // A start without arguments ends with the window hidden, as refusedStarts shows. The keys are
    // therefore sent straight after show(), with no waiting macro that would let the tick come
    // first.
    form.show();
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Tab), QKeyCombination(Qt::Key_Space),
          QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Escape),
          QKeyCombination(Qt::AltModifier, Qt::Key_C)}) {
        QTest::keyClick(&form, key.key(), key.keyboardModifiers());
        QVERIFY2(form.isVisible(), qPrintable(QKeySequence(key).toString()));
        QVERIFY(!stop->hasFocus());
    }
}

// Every row but the first is made from one good argument list with a single thing spoiled, so a
// refusal can be put down to that thing.
void tst_FileServerWindow::refusedStarts_data()
{
    QTest::addColumn<QStringList>("arguments");

    const quint16 port = freePort();
    const QString path = QStringLiteral("/tmp/any.bin");
    const QStringList good = startArguments(port, path, QStringLiteral("10"), QStringLiteral("0"));
    QTest::newRow("no arguments") << QStringList{};
    // Keeps the first six entries, which drops the token at the end.
    QTest::newRow("six arguments") << good.mid(0, 6);
    QTest::newRow("eight arguments") << good + QStringList{QStringLiteral("extra")};
    QStringList wrongToken = good;
    wrongToken.last() = QStringLiteral("QNB7x3");
    QTest::newRow("wrong token") << wrongToken;
    QStringList otherCase = good;
    // This row differs from a good start only as long as the token contains a lower case letter.
    otherCase.last() = otherCase.last().toUpper();
    QTest::newRow("token in other case") << otherCase;
    QStringList badOffset = good;
    // Index 5 is the offset in the order of startArguments.
    badOffset[5] = QStringLiteral("half");
    QTest::newRow("offset not a number") << badOffset;
}

// A bad start gives one message, through the prompter and the signal alike, and then the window
// goes away without its server having left Idle.
void tst_FileServerWindow::refusedStarts()
{
    QFETCH(QStringList, arguments);

    ScriptedPrompter prompter;
    FileServerWindow form(arguments, &prompter);
    // Connected before show(), since a spy records only what is emitted after it was made.
    QSignalSpy finalMessage(&form, &FileServerWindow::finalMessage);
    const Parts parts(form);
    form.show();

    QTRY_VERIFY(!form.isVisible());
    const QString refusal = QString::fromUtf16(u"이 프로그램은 독립적으로 실행할 수 없습니다.");
    QCOMPARE(prompter.informations, QStringList{refusal});
    QCOMPARE(finalMessage.size(), 1);
    QCOMPARE(finalMessage.at(0).at(0).toString(), refusal);
    // No socket was opened.
    QCOMPARE(form.server().state(), FileServer::State::Idle);
    // The row without arguments has no port to look at, and at(1) needs at least two entries.
    if (arguments.size() > 1)
        QVERIFY(!isListening(quint16(arguments.at(1).toInt())));
    QCOMPARE(parts.recipientLabel->text(), QString::fromUtf16(u"받는사람"));
    QCOMPARE(form.windowTitle(), title());
}

// The size column is the real length of the file, while sizeArgument is what the window is told.
// The count texts follow the argument, the bytes delivered follow the file.
void tst_FileServerWindow::servesAndShows_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("requesterName");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("sizeArgument");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("countBefore");
    QTest::addColumn<QString>("countAfter");

    // KB are whole units of 1024 bytes, rounded down: 100000 / 1024 is 97.6, shown as 97.
    QTest::newRow("whole file") << "whole.bin"
                                << "kim" << qsizetype(100000) << "100000" << qint64(0) << "0/97 KB"
                                << "97/97 KB";
    // Only this run's bytes count: a resumed transfer ends below the total.
    QTest::newRow("resumed half way")
        << "resumed.bin"
        << "kim" << qsizetype(100000) << "100000" << qint64(50000) << "0/97 KB"
        << "48/97 KB";
    // All 5000 bytes are still delivered, but with a stated total of 0 the count stays at "0/0 KB"
    // to the end.
    QTest::newRow("size argument 0") << "zero-size.bin"
                                     << "kim" << qsizetype(5000) << "0" << qint64(0) << "0/0 KB"
                                     << "0/0 KB";
    // No byte is sent here, yet the serve has to end as EndOfFile with a full bar like the others.
    QTest::newRow("empty file") << "empty.bin"
                                << "kim" << qsizetype(0) << "0" << qint64(0) << "0/0 KB"
                                << "0/0 KB";
    // The path has blanks, brackets and a folder of its own, and the name is not Latin. 3000 /
    // 1024 is 2.9, shown as 2.
    QTest::newRow("blanks in name and path")
        << "my files/a b (1).txt" << QString::fromUtf16(u"김 철수") << qsizetype(3000) << "3000"
        << qint64(0) << "0/2 KB"
        << "2/2 KB";
    // The label has to show the tags literally. Ten bytes are less than one KB, so both numbers
    // stay 0.
    QTest::newRow("markup in the name stays text")
        << "markup.bin"
        << "<b>kim</b>" << qsizetype(10) << "10" << qint64(0) << "0/0 KB"
        << "0/0 KB";
}

// Follows one serve from start to end: the window listens and shows the start values, the
// requester takes the bytes, and the window closes itself.
void tst_FileServerWindow::servesAndShows()
{
    QFETCH(QString, fileName);
    QFETCH(QString, requesterName);
    QFETCH(qsizetype, size);
    QFETCH(QString, sizeArgument);
    QFETCH(qint64, offset);
    QFETCH(QString, countBefore);
    QFETCH(QString, countAfter);

    const QString path = m_folder.filePath(fileName);
    // One row names a file in a subfolder, which must exist before the file can be written.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray data = patternBytes(size, 31);
    QVERIFY(writeFile(path, data));
    const quint16 port = freePort();

    ScriptedPrompter prompter;
    FileServerWindow form(
        startArguments(port, path, sizeArgument, QString::number(offset), requesterName),
        &prompter);
    // Both spies stand before show(), so that nothing emitted during the start is missed.
    QSignalSpy finalMessage(&form, &FileServerWindow::finalMessage);
    QSignalSpy finished(&form.server(), &FileServer::finished);
    const Parts parts(form);
    form.show();

    QTRY_COMPARE(form.server().state(), FileServer::State::Listening);
    QVERIFY(parts.copyAnimation->isActive());
    QCOMPARE(parts.recipientLabel->text(), requesterName + QStringLiteral(" (127.0.0.1)"));
    // The expected text is computed with the label's own font and width, so the comparison holds
    // whichever font the machine really uses.
    QCOMPARE(parts.fileNameLabel->text(),
             corvina::shortenPath(path, parts.fileNameLabel->fontMetrics(),
                                  parts.fileNameLabel->contentsRect().width()));
    QVERIFY(parts.fileNameLabel->text().endsWith(QFileInfo(path).fileName()));
    QCOMPARE(parts.countLabel->text(), countBefore);
    // The bar starts at 0 for the resumed row too, although half of the file is already with the
    // requester.
    QCOMPARE(parts.progressBar->value(), 0);

    LoopbackRequester requester;
    requester.connectTo(port);
    // The server closes the connection after the last byte, so a closed requester has everything
    // it will get.
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    // With offset 50000 the requester gets the last 50000 of the 100000 bytes; with offset 0 mid()
    // gives the whole file.
    QVERIFY(requester.received() == data.mid(offset));

    QTRY_VERIFY(!form.isVisible());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<End>(), End::EndOfFile);
    // The bar is full after every good end, even where the count is not: the resumed row sends
    // 50000 bytes, 48 KB, and ends at "48/97 KB" with the bar at 100.
    QCOMPARE(parts.progressBar->value(), 100);
    QCOMPARE(parts.countLabel->text(), countAfter);
    QCOMPARE(form.windowTitle(), title());
    QVERIFY(finalMessage.isEmpty());
    QVERIFY(prompter.informations.isEmpty());
    QVERIFY(!parts.copyAnimation->isActive());
}

// Uses folders long enough to overflow the label, and checks that the root and the file name
// survive while the folders between give way to dots.
void tst_FileServerWindow::longPathIsShortened()
{
    const QString folder = m_folder.filePath(
        QStringLiteral("a-folder-with-a-rather-long-name/and-another-one-below-it/third"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/the file.txt");
    QVERIFY(writeFile(path, QByteArrayLiteral("x")));

    ScriptedPrompter prompter;
    FileServerWindow form(
        startArguments(freePort(), path, QStringLiteral("1"), QStringLiteral("0")), &prompter);
    const Parts parts(form);
    form.show();
    QTRY_COMPARE(form.server().state(), FileServer::State::Listening);

    const QString shown = parts.fileNameLabel->text();
    QCOMPARE(shown, corvina::shortenPath(path, parts.fileNameLabel->fontMetrics(),
                                         parts.fileNameLabel->contentsRect().width()));
    QVERIFY(shown.startsWith(QStringLiteral("/.../")));
    QVERIFY(shown.endsWith(QStringLiteral("/the file.txt")));
    // Measured in pixels with the label's font, since the number of characters says nothing about
    // the width.
    QVERIFY(parts.fileNameLabel->fontMetrics().horizontalAdvance(shown) <=
            parts.fileNameLabel->contentsRect().width());
    // Nobody has connected, so the serve is ended by hand here.
    form.close();
}

// Progress is repainted while the data flows; closing the window then ends
// the serve like the end of the file.
void tst_FileServerWindow::progressShownWhileStreaming()
{
    const QString path = m_folder.filePath(QStringLiteral("big.bin"));
    const QByteArray data = patternBytes(BeyondSocketBuffers, 37);
    QVERIFY(writeFile(path, data));
    const quint16 port = freePort();

    ScriptedPrompter prompter;
    FileServerWindow form(
        startArguments(port, path, QString::number(data.size()), QStringLiteral("0")), &prompter);
    QSignalSpy finished(&form.server(), &FileServer::finished);
    const Parts parts(form);
    form.show();
    QTRY_COMPARE(form.server().state(), FileServer::State::Listening);

    LoopbackRequester requester;
    // Must come before connectTo: bytes read in the meantime would make room for more, and the
    // count would not settle.
    requester.pauseReading();
    requester.connectTo(port);
    QTRY_VERIFY(form.server().bytesSent() > 0);
    // The server now waits for the requester, so the count holds still.
    const auto expectedCount = [&]() -> QString {
        return QString::number(form.server().bytesSent() / 1024) + QStringLiteral("/32768 KB");
    };
    // The server may have counted bytes that the label does not show yet, so the expected text is
    // worked out afresh at each try. The total is 32 MiB / 1024, which is 32768.
    QTRY_COMPARE(parts.countLabel->text(), expectedCount());
    // A percentage rounded down: with 4 MiB of 32 MiB sent it is 12.5, shown as 12. The product
    // needs 64 bits, as 32 MiB times 100 does not fit an int.
    QCOMPARE(parts.progressBar->value(), int(form.server().bytesSent() * 100 / data.size()));
    QVERIFY(parts.copyAnimation->isActive());

    form.close();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<End>(), End::Stopped);
    // The bar jumps to full although only part of the file went out, so 100 does not prove a
    // complete transfer; the End value tells the two apart.
    QCOMPARE(parts.progressBar->value(), 100);
    QVERIFY(!parts.copyAnimation->isActive());

    // Bytes already handed to the socket still have to arrive after the close. Their number must
    // equal bytesSent, so that the count claims nothing the requester did not get.
    requester.resumeReading();
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    QCOMPARE(requester.received().size(), form.server().bytesSent());
    // Shows that the close really cut the transfer short; otherwise this would be an ordinary end
    // of file.
    QVERIFY(requester.received().size() < data.size());
}

void tst_FileServerWindow::failureCaptionShown_data()
{
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("caption");

    QTest::newRow("port in use") << true << "present.bin"
                                 << QString::fromUtf16(u"통신오류: 데이터 바인딩을 못했습니다.");
    QTest::newRow("file missing") << false << "missing.bin"
                                  << QString::fromUtf16(u"로컬의 파일 '") +
                                         m_folder.filePath(QStringLiteral("missing.bin")) +
                                         QString::fromUtf16(u"'를 사용할 수 없습니다.");
}

// Both failures leave their text in the title and the signal, not in a message box, and the window
// closes without a byte sent.
void tst_FileServerWindow::failureCaptionShown()
{
    QFETCH(bool, portTaken);
    QFETCH(QString, fileName);
    QFETCH(QString, caption);

    // Written for both rows; missing.bin is never created, so the second row finds no file.
    QVERIFY(writeFile(m_folder.filePath(QStringLiteral("present.bin")), QByteArrayLiteral("abc")));
    QTcpServer holder;
    quint16 port = freePort();
    if (portTaken) {
        // Port 0 lets the system choose a free port, which holder then keeps until the end of the
        // test.
        QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));
        port = holder.serverPort();
    }

    ScriptedPrompter prompter;
    FileServerWindow form(
        startArguments(port, m_folder.filePath(fileName), QStringLiteral("3"), QStringLiteral("0")),
        &prompter);
    QSignalSpy finalMessage(&form, &FileServerWindow::finalMessage);
    const Parts parts(form);
    form.show();

    LoopbackRequester requester;
    // A missing file does not stop the server from listening. The failure appears once a requester
    // has connected, whereas a taken port fails without one.
    if (!portTaken) {
        QTRY_COMPARE(form.server().state(), FileServer::State::Listening);
        requester.connectTo(port);
    }
    QTRY_COMPARE(form.windowTitle(), caption);
    QCOMPARE(finalMessage.size(), 1);
    QCOMPARE(finalMessage.at(0).at(0).toString(), caption);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(prompter.informations.isEmpty());
    // A failed serve leaves the bar at 0, unlike a stopped one, which fills it.
    QCOMPARE(parts.progressBar->value(), 0);
    QVERIFY(requester.received().isEmpty());
}

void tst_FileServerWindow::stopButtonWhileWaiting()
{
    const QString path = m_folder.filePath(QStringLiteral("kept.bin"));
    QVERIFY(writeFile(path, patternBytes(1000, 41)));
    const quint16 port = freePort();

    ScriptedPrompter prompter;
    FileServerWindow form(startArguments(port, path, QStringLiteral("1000"), QStringLiteral("0")),
                          &prompter);
    QSignalSpy finalMessage(&form, &FileServerWindow::finalMessage);
    QSignalSpy finished(&form.server(), &FileServer::finished);
    const Parts parts(form);
    form.show();
    QTRY_COMPARE(form.server().state(), FileServer::State::Listening);
    QVERIFY(parts.copyAnimation->isActive());

    // The click is handled before mouseClick returns, so the window must be hidden at once, while
    // the finished signal is given time below.
    QTest::mouseClick(parts.stopButton, Qt::LeftButton);

    QVERIFY(!form.isVisible());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<End>(), End::Stopped);
    QVERIFY(!parts.copyAnimation->isActive());
    QCOMPARE(form.windowTitle(), title());
    QVERIFY(finalMessage.isEmpty());

    // A refused connection proves that the port was closed, not just that the window is gone.
    LoopbackRequester requester;
    requester.connectTo(port);
    QTRY_VERIFY(requester.wasRefused());
    QCOMPARE(form.server().bytesSent(), qint64(0));
}

// Being minimised must not count as being closed: the server keeps listening, serves the whole
// file and then ends the window as usual.
void tst_FileServerWindow::minimisedWindowKeepsServing()
{
    const QString path = m_folder.filePath(QStringLiteral("minimised.bin"));
    const QByteArray data = patternBytes(300000, 43);
    QVERIFY(writeFile(path, data));
    const quint16 port = freePort();

    ScriptedPrompter prompter;
    FileServerWindow form(startArguments(port, path, QStringLiteral("300000"), QStringLiteral("0")),
                          &prompter);
    form.show();
    QTRY_COMPARE(form.server().state(), FileServer::State::Listening);
    form.showMinimized();
    // Lets the event loop handle the minimising before the state is checked again.
    QTest::qWait(50);
    QCOMPARE(form.server().state(), FileServer::State::Listening);

    LoopbackRequester requester;
    requester.connectTo(port);
    QTRY_VERIFY_WITH_TIMEOUT(requester.isClosed(), TransferPatienceMs);
    QVERIFY(requester.received() == data);
    QTRY_VERIFY(!form.isVisible());
}

QTEST_MAIN(tst_FileServerWindow)
#include "tst_fileserverwindow.moc"
