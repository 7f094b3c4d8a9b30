#include "headless.h"

#include "app/corvinacore.h"
#include "bus/busservice.h"
#include "commandline.h"
#include "singleinstance.h"
#include "terminaltext.h"

#include "programidentity.h"
#include "uilanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(Headless)
};

// What the window would show goes to the standard error, as a service's
// log.
class NoticeLog
{
public:
    static void log(const QString &text)
    {
        // What a peer named reaches a terminal here: shown, never obeyed.
        std::fprintf(stderr, "corvina: %s\n", visibleText(text).toLocal8Bit().constData());
        std::fflush(stderr);
    }
};

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void say(const QString &text)
{
    std::fprintf(stderr, "corvina: %s\n", visibleText(text).toLocal8Bit().constData());
}

} // namespace

int runHeadless(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installUiLanguage(app);
    QCoreApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QCoreApplication::setApplicationVersion(QLatin1StringView(ProgramVersion));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    addCoreOptions(parser);
    parser.process(app);

    SingleInstance instance;
    if (instance.claim(SingleInstance::Kind::Headless) != SingleInstance::Running::None) {
        say(Texts::tr("이미 실행 중입니다."));
        return 1;
    }

    // SIGTERM, SIGINT and SIGHUP (the terminal or the session went away)
    // end the event loop; the rest runs as at a close.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        struct sigaction action
        {};
        action.sa_handler = onSignal;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    CoreOptions options = coreOptionsFrom(parser);
    options.headless = true;
    CorvinaCore core(options);
    QObject::connect(&core, &CorvinaCore::information, &core,
                     [](const QString &text) { NoticeLog::log(text); });
    const CorvinaCore::StartupResult started = core.startUp();
    if (started != CorvinaCore::StartupResult::Started) {
        say(CorvinaCore::startupFailureText(started));
        return 1;
    }
    const auto tellSharing = [&core](bool sharesHere) {
        if (!sharesHere)
            say(Texts::tr("처음 보는 네트워크라 이 컴퓨터를 알리지도, 공유하지도 않습니다: %1. "
                          "이 네트워크에서 공유하려면 'corvina-cli network allow'.")
                    .arg(core.thisNetwork().text()));
        else
            say(Texts::tr("이 네트워크에서 공유합니다."));
    };
    QObject::connect(&core, &CorvinaCore::sharingChanged, &core, tellSharing);
    if (!core.sharesOnThisNetwork())
        tellSharing(false);
    // Nobody sits here to chat: a request is refused at once.
    QObject::connect(&core.chat(), &ChatSession::askedBy, &core.chat(), &ChatSession::refuse,
                     Qt::QueuedConnection);
    QObject busHost;
    if (BusService *service = BusService::exportCore(core, &busHost, QDBusConnection::sessionBus()))
        QObject::connect(service, &BusService::quitRequested, &app, &QCoreApplication::quit);
    else
        say(Texts::tr("세션 버스에 연결할 수 없어 corvina-cli로는 다룰 수 없습니다."));

    say(Texts::tr("시작했습니다: %1 (%2)").arg(core.env().computerName, core.env().localIp));
    const int result = QCoreApplication::exec();
    core.shutDown();
    say(Texts::tr("끝났습니다."));
    return result;
}

} // namespace corvina
