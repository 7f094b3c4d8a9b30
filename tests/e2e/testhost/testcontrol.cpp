#include "testcontrol.h"
#include "coreinternals.h"
#include "timedapplication.h"

#include "browsepage.h"
#include "browser/sharebrowser.h"
#include "chatrequestdialog.h"
#include "chatwaitwindow.h"
#include "chatwindow.h"
#include "diagnostics/pingrun.h"
#include "downloadconfirmdialog.h"
#include "downloadlistwindow.h"
#include "downloads/downloadtexts.h"
#include "furtheraddressdialog.h"
#include "itemroles.h"
#include "mainwindow.h"
#include "messaging/peerendpoint.h"
#include "networkcheckwindow.h"
#include "peers/peerdirectory.h"
#include "peertreeview.h"
#include "pingwindow.h"
#include "registry/sharepassword.h"
#include "scriptedprompter.h"
#include "sharepropertiesdialog.h"
#include "sharetreemodel.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPixmap>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace corvina {

namespace {

// Each computer node as "workgroup<TAB>computer<TAB>address".
QString peerLines(const PeerDirectory &peers)
{
    QString out;
    for (const Workgroup &group : peers.workgroups()) {
        for (const Peer &peer : group.peers)
            out += group.name + u'\t' + peer.name + u'\t' + peer.address + u'\n';
    }
    return out;
}

QString recordLines(const ShareBrowser &request)
{
    QString out;
    for (const ShareRecord &r : request.records()) {
        out += QStringList{r.name, r.size, r.comment, r.directory, r.owner, r.ownerIp, r.password}
                   .join(u'\t') +
               u'\n';
    }
    return out;
}

// One line a node: indentation by depth, the text and the image index.
QString treeLines(const ShareTreeModel &tree, const QModelIndex &parent, int depth)
{
    QString out;
    for (int r = 0; r < tree.rowCount(parent); ++r) {
        const QModelIndex node = tree.index(r, 0, parent);
        out += QString(depth * 2, u' ') + tree.data(node).toString() + u' ' +
               QString::number(tree.imageIndex(node)) + u'\n' + treeLines(tree, node, depth + 1);
    }
    return out;
}

bool selectPerson(MainWindow &form, const QString &address)
{
    auto *view = form.findChild<QTreeView *>(QStringLiteral("peerTree"));
    QAbstractItemModel *model = view->model();
    const QModelIndex root = model->index(0, 0);
    for (int g = 0; g < model->rowCount(root); ++g) {
        const QModelIndex group = model->index(g, 0, root);
        for (int c = 0; c < model->rowCount(group); ++c) {
            const QModelIndex computer = model->index(c, 0, group);
            if (computer.data(AddressRole).toString() == address) {
                view->setCurrentIndex(computer);
                return true;
            }
        }
    }
    return false;
}

} // namespace

constexpr int TickMs = 10;

TestControl::TestControl(MainWindow &form, ScriptedPrompter &prompter, TimedApplication &app)
    : m_form(form), m_prompter(prompter), m_app(app)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this,
            [this] { m_longestStallMs = qMax(m_longestStallMs, m_sinceTick.restart() - TickMs); });
    m_sinceTick.start();
    m_tick.start();
    // Outcomes the window tells in its status (no box), for "statuses".
    connect(&m_form, &MainWindow::statusShown, this, [this](const QString &text) {
        if (m_statuses.size() >= 200)
            m_statuses.removeFirst();
        m_statuses.append(text);
    });
}

TestControl::~TestControl() = default;

bool TestControl::listen(const QString &path)
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void TestControl::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
            const QString command = QString::fromUtf8(socket->readLine()).trimmed();
            socket->write(run(command).toUtf8() + ".\n");
            socket->flush();
        }
    });
}

QString TestControl::run(const QString &line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1);
    if (command == u"peers")
        return peerLines(m_form.core().peers());
    if (command == u"env") {
        const AppEnvironment &env = m_form.core().env();
        return env.localIp + u'\t' + env.computerName + u'\t' + env.workgroupName + u'\n';
    }
    if (command == u"identity")
        return m_form.core().identity().code() + u'\n';
    if (command == u"channel") {
        // What this host knows of the channel of the computer at an address:
        // state token, the code proved, the code pinned.
        ChannelDirectory *channels = m_form.core().channels();
        const std::optional<ChannelDirectory::Status> status =
            channels ? channels->status(argument) : std::nullopt;
        if (!status)
            return QStringLiteral("none\n");
        const auto code = [](const QByteArray &fingerprint) {
            return fingerprint.isEmpty() ? u"-"_s : verificationCode(fingerprint);
        };
        return ChannelDirectory::stateToken(status->state) + u'\t' + code(status->proven) + u'\t' +
               code(status->pinned) + u'\n';
    }
    if (command == u"announce") {
        m_form.core().announceNow();
        return {};
    }
    if (command == u"status")
        return m_form.statusText() + u'\n';
    if (command == u"outcome") {
        const auto *outcome = m_form.findChild<QLabel *>(QStringLiteral("outcomeLabel"));
        return (outcome ? outcome->text() : QString()) + u'\n';
    }
    if (command == u"statuses")
        return m_statuses.join(u'\n') + (m_statuses.isEmpty() ? u""_s : u"\n"_s);
    if (command == u"messages")
        return m_prompter.shown.join(u'\n') + (m_prompter.shown.isEmpty() ? u""_s : u"\n"_s);
    if (command == u"list") {
        // Chooses the computer with that address in the peer tree and asks
        // for its list, as the popup's first command does.
        if (!selectPerson(m_form, argument))
            return QStringLiteral("no such computer\n");
        QMetaObject::invokeMethod(&m_form.peerTree(), &PeerTreeView::onListSharesTriggered,
                                  Qt::QueuedConnection);
        return {};
    }
    if (command == u"search") {
        // Types the query and starts the search, as the search button does.
        m_form.findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(argument);
        QMetaObject::invokeMethod(&m_form.browsePage(), &BrowsePage::onSearchClicked,
                                  Qt::QueuedConnection);
        return {};
    }
    if (command == u"peertip") {
        // peertip NAME: the channel line of the computer's tooltip.
        const QList<const Peer *> named = m_form.core().peers().peersNamed(argument);
        if (named.isEmpty())
            return QStringLiteral("no such computer\n");
        return m_form.findChild<PeerTreeView *>()->channelTip(*named.first()) + u'\n';
    }
    if (command == u"page") {
        m_form.findChild<QTabWidget *>(QStringLiteral("pages"))->setCurrentIndex(argument.toInt());
        return {};
    }
    if (command == u"screenshot") {
        // screenshot PATH [downloads|chat|request|netcheck|further|confirm|
        // wait|ping|properties FILE]: the main window or another.
        const QString path = argument.section(u' ', 0, 0);
        const QString which = argument.section(u' ', 1, 1);
        QWidget *window = &m_form;
        // Dialogs are shown without their modal loops.
        std::unique_ptr<QWidget> dialog;
        if (which == u"further")
            dialog = std::make_unique<FurtherAddressDialog>(m_form.core());
        else if (which == u"confirm")
            dialog = std::make_unique<DownloadConfirmDialog>(m_prompter);
        else if (which == u"wait")
            dialog = std::make_unique<ChatWaitWindow>();
        else if (which == u"ping")
            dialog = std::make_unique<PingWindow>(m_form.core().createPingRun(), u"PC-X"_s,
                                                  m_form.core().env().localIp, m_prompter);
        else if (which == u"properties")
            dialog = std::make_unique<SharePropertiesDialog>(argument.section(u' ', 2));
        if (dialog) {
            dialog->show();
            window = dialog.get();
        }
        // peermenu NAME: the computer's menu in the peer tree, as it pops up.
        if (which == u"peermenu") {
            auto *tree = m_form.findChild<PeerTreeView *>();
            const QString name = argument.section(u' ', 2);
            const QModelIndexList found =
                tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                     Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return QStringLiteral("no such computer\n");
            tree->setCurrentIndex(found.first());
            tree->updatePeerTreeMenu();
            auto *menu = tree->findChild<QMenu *>(QStringLiteral("peerTreeMenu"));
            menu->popup(QPoint(0, 0));
            const bool saved = menu->grab().save(path, "PNG");
            menu->hide();
            return saved ? QString() : QStringLiteral("could not save\n");
        }
        if (which == u"downloads")
            window = &m_form.downloadListWindow();
        else if (which == u"chat")
            window = &m_form.chatWindow();
        else if (which == u"netcheck")
            window = &m_form.networkCheckWindow();
        else if (which == u"request" && m_form.requestDialog())
            window = m_form.requestDialog();
        const bool saved = window->grab().save(path, "PNG");
        return saved ? QString() : QStringLiteral("could not save\n");
    }
    if (command == u"further") {
        // further: one line an entry (text, target, why unused);
        // further set A<TAB>B…: the list, as the dialog takes it.
        CorvinaCore &core = m_form.core();
        if (argument.startsWith(u"set")) {
            QList<FurtherAddress> list;
            QString refused;
            for (const QString &text : argument.mid(3).split(u'\t', Qt::SkipEmptyParts)) {
                const FurtherAddressParse parsed = core.checkFurtherAddress(text, list);
                if (parsed.entry)
                    list.append(*parsed.entry);
                else
                    refused += parsed.error + u'\n';
            }
            core.setFurtherAddresses(list);
            return refused;
        }
        QString out;
        for (const FurtherAddressUse &f : core.networkCheck().summary().further)
            out += f.text + u'\t' + f.target + u'\t' + f.unused + u'\n';
        return out;
    }
    if (command == u"netcheck") {
        // netcheck open | further | lines | summary | heard | probe ADDRESS:
        // the window.
        NetworkCheckWindow &form = m_form.networkCheckWindow();
        const QString what = argument.section(u' ', 0, 0);
        if (what == u"open") {
            m_form.onNetworkCheckTriggered();
            return {};
        }
        if (what == u"further") {
            // The further-address dialog from the window's button, after this
            // reply: it runs its own modal loop.
            QTimer::singleShot(0, &form, [&form] { form.onFurtherAddressesClicked(); });
            return {};
        }
        if (what == u"probe") {
            form.findChild<QComboBox *>(QStringLiteral("probeCombo"))
                ->setCurrentText(argument.section(u' ', 1));
            form.onProbeClicked();
            return {};
        }
        if (what == u"lines")
            return form.checkLines().join(u'\n') + u'\n';
        if (what == u"summary") {
            QString out;
            for (const char *name : {"localIpLabel", "interfaceLabel", "networkLabel",
                                     "broadcastLabel", "furtherLabel"})
                out += QString::fromLatin1(name) + u'\t' +
                       form.findChild<QLabel *>(QString::fromLatin1(name))->text() + u'\n';
            return out;
        }
        if (what == u"heard") {
            QString out;
            const auto *heard = form.findChild<QTreeWidget *>(QStringLiteral("heardList"));
            for (int i = 0; i < heard->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = heard->topLevelItem(i);
                out += row->text(0) + u'\t' + row->text(1) + u'\t' + row->text(2) + u'\n';
            }
            return out;
        }
        return QStringLiteral("?\n");
    }
    if (command == u"stall") {
        // The longest stall of the event loop since the last asking, in ms.
        const qint64 longest = m_longestStallMs;
        m_longestStallMs = 0;
        return QString::number(longest) + u'\n';
    }
    if (command == u"slowest") {
        // The event that took longest since the last asking, and whose it was.
        return m_app.takeSlowest() + u'\n';
    }
    if (command == u"drops") {
        // Datagrams lost on the way in: by the kernel for want of room in
        // the socket's buffer, and by the endpoint for want of room in its
        // queue.
        const PeerEndpoint &endpoint = CoreInternals::endpoint(m_form.core());
        return u"kernel "_s + QString::number(endpoint.droppedByKernel()) + u"\nwaiting "_s +
               QString::number(endpoint.droppedWaiting()) + u'\n';
    }
    if (command == u"proc") {
        // Threads, resident and peak resident memory (kB) of this process.
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return {};
        QString out;
        for (const QByteArray &l : status.readAll().split('\n')) {
            if (l.startsWith("Threads:") || l.startsWith("VmRSS:") || l.startsWith("VmHWM:"))
                out += QString::fromLatin1(l.simplified().replace(" kB", "")) + u'\n';
        }
        return out;
    }
    if (command == u"richtext") {
        // Every label on screen that would take a peer's text for markup.
        QString out;
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (label && label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()))
                out += label->objectName() + u": "_s + label->text() + u'\n';
        }
        return out;
    }
    if (command == u"getall") {
        // getall FOLDER<TAB>O|R: every row of the file list, through the
        // browser's download command once its dialog is confirmed.
        const QStringList f = argument.split(u'\t');
        if (f.size() < 2)
            return QStringLiteral("usage\n");
        BrowsePage &page = m_form.browsePage();
        page.picker().queueFiles(page.browser(), page.browser().records(), {f[0], f[1] == u"O"});
        return {};
    }
    if (command == u"records")
        return recordLines(m_form.browsePage().browser());
    if (command == u"tree")
        return treeLines(m_form.browsePage().treeModel(), {}, 0);
    if (command == u"owners") {
        // How many computers the rows of the file list come from.
        QSet<QString> owners;
        for (const ShareRecord &r : m_form.browsePage().browser().records())
            owners.insert(r.ownerIp);
        return QString::number(owners.size()) + u'\n';
    }
    if (command == u"count")
        return QString::number(m_form.browsePage().browser().fileCount()) + u'\n';
    if (command == u"download") {
        // download OWNER-IP<TAB>FOLDER<TAB>NAME<TAB>TARGET<TAB>O|R[<TAB>PASSWORD]: queues a
        // file as the confirmation dialog would and shows the download list.
        const QStringList f = argument.split(u'\t');
        if (f.size() < 5)
            return QStringLiteral("usage\n");
        const QString password = f.size() > 5 ? scramblePassword(f[5]) : QString();
        const DownloadEngine::Addition added = m_form.core().downloads().addDownload(
            f[2], u"OWNER"_s, f[0], f[1], f[3], f[4] == u"O", password);
        m_form.core().downloadOrders().placed(
            added.added() ? QList<quint64>{added.id} : QList<quint64>{}, QString());
        return {};
    }
    if (command == u"getnode") {
        // getnode TAG<TAB>FOLDER<TAB>O|R<TAB>TEXT<TAB>TEXT...: the node of the folder
        // tree reached from the root by those texts, downloaded into FOLDER as
        // the tree's popup does once its dialog is confirmed.
        const QStringList f = argument.split(u'\t');
        const ShareTreeModel &tree = m_form.browsePage().treeModel();
        QModelIndex node = tree.root();
        for (qsizetype i = 3; i < f.size() && node.isValid(); ++i) {
            const QModelIndex parent = node;
            node = {};
            for (int r = 0; r < tree.rowCount(parent); ++r) {
                if (tree.data(tree.index(r, 0, parent)).toString() == f[i])
                    node = tree.index(r, 0, parent);
            }
        }
        if (f.size() < 3 || !node.isValid())
            return QStringLiteral("no such node\n");
        BrowsePage &page = m_form.browsePage();
        page.picker().queueNode(page.browser(), tree.nodeOf(node), f[0].toInt(),
                                {f[1], f[2] == u"O"});
        return {};
    }
    // Chat, as the peer tree's command, the request dialog's buttons, the
    // input box and the window's close box do it.
    ChatSession &chat = m_form.core().chat();
    if (command == u"chat") {
        chat.request(argument);
        return {};
    }
    if (command == u"accept" || command == u"refuse") {
        command == u"accept" ? chat.accept() : chat.refuse();
        return {};
    }
    if (command == u"say") {
        chat.send(argument);
        return {};
    }
    if (command == u"leavechat") {
        m_form.chatWindow().close();
        return {};
    }
    if (command == u"chatlog")
        return m_form.chatWindow().logText() + u'\n';
    if (command == u"chatstate") {
        return u"waiting="_s + QString::number(int(chat.isWaiting())) + u" dialog="_s +
               QString::number(int(m_form.requestDialog() != nullptr)) + u" requester="_s +
               chat.requesterAddress() + u" shown="_s + QString::number(int(chat.isChatting())) +
               u" partner="_s + chat.partnerAddress() + u'\n';
    }
    if (command == u"ping") {
        // ping ADDRESS: one run of the ping tool; "pingout" shows its lines.
        auto echo = std::make_unique<IcmpEcho>();
        m_echo = echo.get();
        m_ping = std::make_unique<PingRun>(std::move(echo));
        QString failure;
        if (!m_ping->setUp(&failure))
            return failure + u'\n';
        m_ping->start(argument);
        return {};
    }
    if (command == u"pingout") {
        if (!m_ping)
            return {};
        const QString kind = m_echo->kind() == IcmpEcho::Kind::Datagram ? u"datagram"_s : u"raw"_s;
        return u"socket="_s + kind + u" running="_s + QString::number(int(m_ping->isRunning())) +
               u'\n' + m_ping->output().join(u'\n') + u'\n';
    }
    if (command == u"downloads") {
        // One line an entry: name, size, received, progress, status, target.
        QString out;
        for (const DownloadEntry &e : m_form.core().downloads().list().entries())
            out += QStringList{e.fileName,
                               downloadByteText(e.size),
                               downloadByteText(e.received),
                               downloadProgressText(e),
                               downloadStateText(e),
                               e.localTarget}
                       .join(u'\t') +
                   u'\n';
        return out;
    }
    if (command == u"stop") {
        m_form.core().downloads().stop();
        return {};
    }
    if (command == u"start") {
        // start ROW: starts only that entry, as the button for selected files does.
        DownloadEngine &engine = m_form.core().downloads();
        engine.start(engine.list().idsOf({argument.toInt()}));
        return {};
    }
    return QStringLiteral("?\n");
}

} // namespace corvina
