#include "cliparser.h"
#include "clirunner.h"
#include "programidentity.h"
#include "uilanguage.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// corvina-cli: the command line of a running corvina, over the session bus.
int main(int argc, char *argv[])
{
    using namespace corvina;
    QCoreApplication app(argc, argv);
    installUiLanguage(app);
    QCoreApplication::setApplicationName(QStringLiteral("corvina-cli"));
    QCoreApplication::setApplicationVersion(QLatin1StringView(ProgramVersion));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const CliParse parsed = CliParser::parse(QCoreApplication::arguments().mid(1));
    if (parsed.help) {
        out << CliParser::helpText(parsed.helpCommand);
        return CliRunner::Success;
    }
    if (parsed.version) {
        out << QStringLiteral("corvina-cli ") << QLatin1StringView(ProgramVersion) << Qt::endl;
        return CliRunner::Success;
    }
    if (!parsed.request) {
        err << parsed.error << Qt::endl;
        return CliRunner::Usage;
    }
    CliRunner runner(QDBusConnection::sessionBus(), out, err);
    return runner.run(*parsed.request);
}
