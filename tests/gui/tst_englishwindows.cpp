/*
 * Collects the texts of the program's windows under the English interface and searches them for
 * Korean letters. The language is installed first, then one host with the main window is started
 * for all the tests and taken down at the end. The windows that the main form holds are read from
 * it, while the dialogs are built just for the check. Two further tests compare some texts word
 * for word and see that Qt's own buttons follow the installed translation.
 */
#include "chatrequestdialog.h"
#include "chatwaitwindow.h"
#include "chatwindow.h"
#include "coreinternals.h"
#include "downloadconfirmdialog.h"
#include "downloadlistwindow.h"
#include "formhost.h"
#include "furtheraddressdialog.h"
#include "loopbackcoreoptions.h"
#include "networkcheckwindow.h"
#include "pingwindow.h"
#include "scriptedprompter.h"
#include "sharepropertiesdialog.h"
#include "testports.h"
#include "uilanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

using namespace corvina;
using namespace Qt::StringLiterals;

namespace {

// The range runs from the first to the last complete Hangul syllable, U+AC00 to U+D7A3. Single
// letters outside a syllable do not match.
const QRegularExpression Hangul(u"[\uac00-\ud7a3]"_s);

// Every text a person reads in a window: titles, labels, buttons, menus
// and their hints, tabs, group titles, headers, placeholders.
QStringList textsOf(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren() leaves out the window itself, whose own hints and actions count too.
    widgets.append(window);
    for (QWidget *w : std::as_const(widgets)) {
        texts << w->statusTip() << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->placeholderText();
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        if (auto *header = qobject_cast<QHeaderView *>(w)) {
            // A header may have no model yet, so that is tested before headerData() is called. The
            // orientation is the header's own, which covers row headers as well as column headers.
            for (int i = 0; header->model() && i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
        }
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            // Only the first column of the top rows is read; nested items and further columns are
            // not covered.
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                texts << tree->topLevelItem(i)->text(0);
        }
        for (QAction *action : w->actions())
            texts << action->text() << action->statusTip();
    }
    // Also takes actions that belong to the window as objects without being added to a widget.
    // Many come up twice this way, which does no harm to a search.
    for (QAction *action : window->findChildren<QAction *>())
        texts << action->text() << action->statusTip();
    texts.removeAll(QString());
    return texts;
}

// Returns the offending texts themselves and not just a yes or no, so that a failure can print
// them.
QStringList korean(const QStringList &texts)
{
    QStringList left;
    for (const QString &t : texts) {
        if (Hangul.match(t).hasMatch())
            left << t;
    }
    return left;
}

} // namespace

// The windows under an English locale: no Korean left anywhere, the menus
// and a dialog as an English user reads them; Qt's own buttons follow the
// language (Korean ones from Qt's own Korean translation).
class tst_EnglishWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noKoreanLeft();
    void menusAndADialog();
    void qtButtonsFollowTheLanguage();

private:
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    // Declared last and so destroyed first, since the host uses the prompter and the folder above
    // it.
    std::unique_ptr<FormHost> m_host;
};

void tst_EnglishWindows::initTestCase()
{
    // As the program does under an English locale (the translations are
    // beside this test, as beside the programs).
    QVERIFY(installUiLanguage(*QCoreApplication::instance(), UiLanguage::English));
    m_host = std::make_unique<FormHost>(
        loopbackCoreOptions(m_dir.path(), QHostAddress(u"127.0.0.2"_s), u"PC-A"_s, testPort(4660),
                            {QHostAddress(u"127.0.0.2"_s)}),
        m_prompter);
    m_host->form.show();
    // Waits until the startup is over one way or the other. A failed start is accepted, as the
    // texts can be read without a network.
    QTRY_VERIFY(CoreInternals::endpoint(m_host->core).isSendOpen() || m_host->form.startupFailed());
}

void tst_EnglishWindows::cleanupTestCase()
{
    m_host.reset();
}

void tst_EnglishWindows::noKoreanLeft()
{
    MainWindow &form = m_host->form;
    CorvinaCore &core = m_host->core;
    // An empty file is enough: the properties dialog is given the path of a file that exists.
    QFile file(m_dir.filePath(u"shared.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Owns the dialogs. The windows list below only borrows pointers, both to these and to the
    // windows of the main form, so it must not outlive either.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<DownloadConfirmDialog>(m_prompter));
    dialogs.push_back(std::make_unique<ChatRequestDialog>());
    dialogs.push_back(std::make_unique<ChatWaitWindow>());
    dialogs.push_back(std::make_unique<FurtherAddressDialog>(core));
    dialogs.push_back(std::make_unique<SharePropertiesDialog>(file.fileName()));
    dialogs.push_back(
        std::make_unique<PingWindow>(core.createPingRun(), u"PC-B"_s, u"127.0.0.3"_s, m_prompter));
    QList<QWidget *> windows{&form, &form.downloadListWindow(), &form.chatWindow(),
                             &form.networkCheckWindow()};
    for (const auto &dialog : dialogs)
        windows.append(dialog.get());
    // Stops at the first window with Korean left, and the message gives its class name and all the
    // texts found in it.
    for (QWidget *window : std::as_const(windows)) {
        const QStringList left = korean(textsOf(window));
        QVERIFY2(left.isEmpty(), qPrintable(QString::fromLatin1(window->metaObject()->className()) +
                                            u": "_s + left.join(u" | "_s)));
    }
}

void tst_EnglishWindows::menusAndADialog()
{
    QStringList menus;
    for (QAction *menu : m_host->form.menuBar()->actions())
        menus << menu->text();
    // The & marks the access key and is part of the text, so a moved key fails here as well.
    QCOMPARE(menus, (QStringList{u"&File"_s, u"&View"_s, u"&Tools"_s, u"&Help"_s}));
    QCOMPARE(m_host->form.findChild<QAction *>(u"networkCheckAction"_s)->text(),
             u"Network chec&k..."_s);
    DownloadConfirmDialog dialog(m_prompter);
    QCOMPARE(dialog.windowTitle(), u"Confirm download"_s);
    QStringList buttons;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons << button->text();
    // Only asks that these two are among the buttons, because the dialog has others, such as the
    // one for browsing.
    QVERIFY2(buttons.contains(u"OK"_s) && buttons.contains(u"Close"_s),
             qPrintable(buttons.join(u',')));
    QCOMPARE(m_host->form.downloadListWindow().windowTitle(), u"Download list"_s);
}

void tst_EnglishWindows::qtButtonsFollowTheLanguage()
{
    QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), u"Cancel"_s);
    QTranslator qtKorean;
    // Not every Qt installation brings its translations along, so without the Korean one the rest
    // is skipped and not failed.
    if (!qtKorean.load(QLocale(QLocale::Korean), u"qtbase"_s, u"_"_s,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QSKIP("Qt's Korean translation is not installed here");
    QCoreApplication::installTranslator(&qtKorean);
    // The box takes its texts when it is built, so it has to be built while the translator is
    // installed. The variable hides the korean() function above within this test.
    QDialogButtonBox korean(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QString cancel = korean.button(QDialogButtonBox::Cancel)->text();
    // Removed before the comparison, because a failing QCOMPARE leaves the function at once. The
    // text was copied beforehand for the same reason.
    QCoreApplication::removeTranslator(&qtKorean);
    QCOMPARE(cancel, u"취소"_s);
}

QTEST_MAIN(tst_EnglishWindows)
#include "tst_englishwindows.moc"
